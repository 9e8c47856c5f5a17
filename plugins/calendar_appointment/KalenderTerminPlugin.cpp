#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/eventkit/EKAlarm.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/TimeZone.h"

namespace {

const auto registration = defineClass<KalenderTerminPlugin>("KalenderTerminPlugin")
                              .initialiser<>()
                              .initialiser<std::shared_ptr<WebBridge>, std::optional<std::string>,
                                           std::optional<std::string>>()
                              .method("terminAnlegen:", &KalenderTerminPlugin::terminAnlegen);

constexpr const char* ohneTitel = "Ohne Titel kein Termin.";
constexpr const char* keinGueltigesDatum = "Kein gültiges Datum (erwartet JJJJ-MM-TT).";
constexpr const char* keinFenster = "Kein Fenster zum Anzeigen des Kalender-Editors.";
constexpr double zweiTageVorher = -172800.0;

// Building a break iterator loads rule data; each thread keeps one and points it at each text.
icu::BreakIterator& characterBreaks() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "character break rules unavailable: %s\n", u_errorName(status));
            std::abort();
        }
        return made;
    }();
    return *iterator;
}

// An optional "+" and ASCII digits, up to the largest signed 64-bit value.
std::optional<std::int64_t> readNumber(std::string_view piece) {
    if (piece.starts_with('+')) {
        piece.remove_prefix(1);
    }
    if (piece.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Calls `cut` with the offset of every "-" that is a user-perceived character of its own, in
// order. A "-" that a combining mark or another joining code point makes part of a larger
// character does not cut.
template <typename Cut>
void forEachSeparator(std::string_view text, Cut&& cut) {
    // In ASCII text every character is a cluster of its own (CR LF aside, which holds no "-"), so
    // the break rules need not run for the common case.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; })) {
        for (std::size_t at = text.find('-'); at != std::string_view::npos;
             at = text.find('-', at + 1)) {
            cut(at);
        }
        return;
    }
    icu::BreakIterator& characters = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText utf8 = UTEXT_INITIALIZER;
    utext_openUTF8(&utf8, text.data(), static_cast<std::int64_t>(text.size()), &status);
    characters.setText(&utf8, status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "cannot walk text: %s\n", u_errorName(status));
        std::abort();
    }
    // Over UTF-8 the boundaries are byte offsets into `text`.
    for (std::int32_t start = characters.first(), end = characters.next();
         end != icu::BreakIterator::DONE; start = end, end = characters.next()) {
        if (end - start == 1 && text[static_cast<std::size_t>(start)] == '-') {
            cut(static_cast<std::size_t>(start));
        }
    }
    utext_close(&utf8);
}

}  // namespace

KalenderTerminPlugin::KalenderTerminPlugin() = default;

KalenderTerminPlugin::KalenderTerminPlugin(std::shared_ptr<WebBridge> bridge,
                                           std::optional<std::string> pluginId,
                                           std::optional<std::string> pluginName)
    : NativePlugin(std::move(bridge), std::move(pluginId).value_or(""),
                   std::move(pluginName).value_or("")) {}

void KalenderTerminPlugin::terminAnlegen(std::shared_ptr<BridgeCall> call) {
    const auto titel = call->getString("titel");
    if (!titel || titel->empty()) {
        call->reject(ohneTitel);
        return;
    }
    const auto isoTag = call->getString("isoTag");
    if (!isoTag) {
        call->reject(keinGueltigesDatum);
        return;
    }
    const auto datum = datumAusIsoTag(*isoTag);
    if (!datum) {
        call->reject(keinGueltigesDatum);
        return;
    }

    auto event = EKEvent::eventWithEventStore(speicher);
    event->setTitle(*titel);
    event->setAllDay(true);
    event->setStartDate(*datum);
    event->setEndDate(*datum);
    if (auto ort = call->getString("ort"); ort && !ort->empty()) {
        event->setLocation(std::move(*ort));
    }
    if (auto beschreibung = call->getString("beschreibung");
        beschreibung && !beschreibung->empty()) {
        event->setNotes(std::move(*beschreibung));
    }
    event->addAlarm(EKAlarm::alarmWithRelativeOffset(zweiTageVorher));

    // Posted also from the main thread: the editor is never shown inside this call. The plugin
    // is held weakly, so a queued request does not keep it alive.
    DispatchQueue::main().async([weakSelf = std::weak_ptr(sharedSelf(this)), call = std::move(call),
                                 event = std::move(event)]() mutable {
        if (const auto self = weakSelf.lock()) {
            self->presentEditor(std::move(call), std::move(event));
        }
    });
}

void KalenderTerminPlugin::presentEditor(std::shared_ptr<BridgeCall> call,
                                         std::shared_ptr<EKEvent> event) {
    const auto presenter = [this] {
        const auto bridge = this->bridge();
        return bridge ? bridge->viewController() : nullptr;
    }();
    if (!presenter) {
        call->reject(keinFenster);  // an older pending call keeps waiting for its editor
        return;
    }
    // Only one call can wait; the older one learns nothing more than that it was not saved. Taken
    // out before answering, so an editor ended by what the answer sets off finds nothing pending.
    if (const auto aelterer = std::exchange(offenerAufruf, nullptr)) {
        aelterer->resolve({{"status", "abgebrochen"}});
    }
    offenerAufruf = std::move(call);

    auto editor = std::make_shared<EKEventEditViewController>();
    editor->setEvent(std::move(event));
    editor->setEventStore(speicher);
    editor->setEditViewDelegate(std::weak_ptr(sharedSelf(this)));
    editor->setModalInPresentation(true);
    presenter->presentViewController(std::move(editor), true, nullptr);
}

void KalenderTerminPlugin::eventEditViewControllerDidCompleteWithAction(
    std::shared_ptr<EKEventEditViewController> controller, EKEventEditViewAction action) {
    controller->dismissViewControllerAnimated(true, nullptr);
    // Taken out before answering, so whatever the answer sets off finds nothing pending.
    const auto call = std::exchange(offenerAufruf, nullptr);
    if (!call) {
        return;
    }
    call->resolve(
        {{"status", action == EKEventEditViewAction::saved ? "gespeichert" : "abgebrochen"}});
}

std::optional<Date> KalenderTerminPlugin::datumAusIsoTag(const std::string& isoTag) const {
    const std::string_view whole = isoTag;
    std::array<std::int64_t, 3> numbers{};
    std::size_t count = 0;
    bool tooMany = false;
    std::size_t pieceStart = 0;
    const auto endPiece = [&](std::size_t pieceEnd) {
        if (pieceEnd > pieceStart) {
            if (const auto number = readNumber(whole.substr(pieceStart, pieceEnd - pieceStart))) {
                tooMany = tooMany || count == numbers.size();
                if (!tooMany) {
                    numbers[count++] = *number;
                }
            }
        }
    };
    forEachSeparator(whole, [&](std::size_t hyphen) {
        endPiece(hyphen);
        pieceStart = hyphen + 1;
    });
    endPiece(whole.size());
    if (tooMany || count != numbers.size()) {
        return std::nullopt;
    }

    DateComponents components;
    components.year = numbers[0];
    components.month = numbers[1];
    components.day = numbers[2];
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(TimeZone::current());
    return calendar.dateFromComponents(components);
}
