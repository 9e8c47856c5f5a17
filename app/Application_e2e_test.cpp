/*
 * Runs the built application as a child process with a fixed time zone and talks to it in JSON
 * lines, as a host would: calls to the calendar and clipboard plugins, pasteboard contents to load
 * from, editor outcomes, and platform events to forward. Each fixture test first consumes the line
 * that announces the scene connection, then checks the answers in order and, through finish, that
 * ending input lets the program exit with status 0 and nothing more written. Further tests start
 * the program by hand to check failing standard input and output, a full non-blocking output pipe,
 * and clipboard sources that name nothing readable.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "app/AppProcess.h"

namespace {

using boost::json::value;

// "%PDF-1.7 beleg" in Base64.
constexpr const char* pdfBase64 = "JVBERi0xLjcgYmVsZWc=";

class ApplicationTest : public ::testing::Test {
  protected:
    // Every run begins with this forwarded connection for the application role, so the tests' own
    // reads start at their answers.
    void SetUp() override {
        ASSERT_EQ(next(), boost::json::parse(R"({"forwarded": "connection",
                                          "role": "UIWindowSceneSessionRoleApplication"})"));
    }

    void send(const value& line) { app_.send(boost::json::serialize(line)); }

    // On timeout or end of output a failure is recorded and JSON null returned, which lets loops
    // stop on is_null instead of waiting for more.
    value next() {
        auto line = app_.readLine();
        if (!line) {
            ADD_FAILURE() << "no line from the application";
            return nullptr;
        }
        return boost::json::parse(*line);
    }

    // Ends input and expects a clean exit with nothing more written.
    void finish() {
        app_.closeInput();
        EXPECT_EQ(app_.readLine(), std::nullopt);
        EXPECT_EQ(app_.wait(), 0);
    }

    static value calendarCall(const value& id, const value& options) {
        return {{"call", id},
                {"plugin", "KalenderTermin"},
                {"method", "terminAnlegen"},
                {"options", options}};
    }
    static value clipboardCall(const value& id) {
        return {{"call", id}, {"plugin", "BelegZwischenablage"}, {"method", "pdfHolen"}};
    }

    // A fixed zone makes an all-day event's local midnight one known instant for the expected
    // start below.
    AppProcess app_{APP_EXECUTABLE, {"TZ=Europe/Berlin"}};
};

TEST_F(ApplicationTest, ACalendarCallShowsTheEditorAndIsAnsweredWhenTheUserSaves) {
    send(calendarCall(1, {{"titel", "Zahnarzt"}, {"isoTag", "2024-05-07"}, {"ort", "Praxis"}}));
    const value presented = next();
    ASSERT_EQ(presented.at("editor"), "presented");
    const value& event = presented.at("event");
    EXPECT_EQ(event.at("title"), "Zahnarzt");
    EXPECT_EQ(event.at("allDay"), true);
    EXPECT_EQ(event.at("start"), 1715032800.0);  // 2024-05-07T00:00:00+02:00
    EXPECT_EQ(event.at("end"), event.at("start"));
    EXPECT_EQ(event.at("location"), "Praxis");
    EXPECT_EQ(event.at("notes"), nullptr);
    // The single alarm lies 172800 seconds, that is 48 hours, before the start.
    EXPECT_EQ(event.at("alarms"), boost::json::parse("[-172800.0]"));

    send({{"editor", "saved"}});
    // Saving answers in this order: first the editor is dismissed, then the waiting call resolves.
    EXPECT_EQ(next(), boost::json::parse(R"({"editor": "dismissed"})"));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 1, "resolve": {"status": "gespeichert"}})"));
    finish();
}

TEST_F(ApplicationTest, RefusedCalendarCallsAreRejectedWithTheirMessages) {
    send(calendarCall("a", {{"isoTag", "2024-05-07"}}));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": "a", "reject": "Ohne Titel kein Termin."})"));
    // The date must be a string in year-month-day form with hyphens: slashes and a bare number get
    // the same message.
    send(calendarCall("b", {{"titel", "Zahnarzt"}, {"isoTag", "2024/05/07"}}));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": "b",
                                      "reject": "Kein gültiges Datum (erwartet JJJJ-MM-TT)."})"));
    send(calendarCall("c", {{"titel", "Zahnarzt"}, {"isoTag", 20240507}}));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": "c",
                                      "reject": "Kein gültiges Datum (erwartet JJJJ-MM-TT)."})"));
    finish();
}

TEST_F(ApplicationTest, ANewerCalendarCallAnswersTheOlderOneAsCancelled) {
    send(calendarCall(1, {{"titel", "Erster"}, {"isoTag", "2024-05-07"}}));
    EXPECT_EQ(next().at("event").at("title"), "Erster");
    send(calendarCall(2, {{"titel", "Zweiter"}, {"isoTag", "2024-05-08"}}));
    // The second call ends the first at once as cancelled, before anything is sent about an
    // editor.
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 1, "resolve": {"status": "abgebrochen"}})"));
    // The first editor is still shown, so the second is not; ending the one shown answers the
    // call that waits now.
    send({{"editor", "cancelled"}});
    EXPECT_EQ(next(), boost::json::parse(R"({"editor": "dismissed"})"));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 2, "resolve": {"status": "abgebrochen"}})"));
    send({{"editor", "saved"}});
    // With no editor shown, an editor line is answered with an error line.
    EXPECT_TRUE(next().at("error").is_string());  // no editor is shown any more
    finish();
}

TEST_F(ApplicationTest, FindsAPdfInEachClipboardSource) {
    send({{"pasteboard", {{"pdf", pdfBase64}}}});
    send(clipboardCall(1));
    EXPECT_EQ(next(),
              value({{"call", 1}, {"resolve", {{"base64", pdfBase64}, {"name", "beleg.pdf"}}}}));

    // mkstemps keeps the last 4 characters, .PDF, after the random part, so the echoed name shows
    // the extension's case is kept.
    char path[] = "/tmp/receipt-XXXXXX.PDF";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "%PDF-1.7 beleg", 14), 14);
    close(fd);
    // Dropping the 5 characters of /tmp/ leaves the file name, which is the name expected in the
    // answer.
    const std::string name = std::string(path).substr(5);
    // The first URL names no file and is skipped; the second is read.
    send({{"pasteboard",
           {{"urls", {"file:///nowhere/missing.pdf", std::string("file://") + path}}}}});
    send(clipboardCall(2));
    EXPECT_EQ(next(), value({{"call", 2}, {"resolve", {{"base64", pdfBase64}, {"name", name}}}}));
    std::remove(path);

    // The plain-text item is passed over; the PDF item's suggestedName gets .pdf added, while
    // a.pdf in a later test comes back unchanged.
    send({{"pasteboard",
           {{"items",
             {{{"types", {"public.plain-text"}}, {"data", "eA=="}},
              {{"types", {"com.adobe.pdf"}},
               {"suggestedName", "Quittung"},
               {"data", pdfBase64}}}}}}});
    send(clipboardCall(3));
    EXPECT_EQ(next(),
              value({{"call", 3}, {"resolve", {{"base64", pdfBase64}, {"name", "Quittung.pdf"}}}}));

    send({{"pasteboard", boost::json::object()}});
    send(clipboardCall(4));
    // An empty pasteboard replaces the earlier contents, and the call resolves with an empty
    // object rather than being rejected.
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 4, "resolve": {}})"));
    finish();
}

TEST_F(ApplicationTest, LinesSentAtOnceTakeEffectInTheirOrder) {
    using boost::json::serialize;
    // One write holds all six lines: the pasteboard lines must take effect between the calls
    // around them, so call 2 finds the PDF and call 3 finds nothing.
    app_.send(serialize(calendarCall(1, {{"titel", "Zahnarzt"}, {"isoTag", "2024-05-07"}})) + "\n" +
              serialize(value({{"editor", "saved"}})) + "\n" +
              serialize(value({{"pasteboard", {{"pdf", pdfBase64}}}})) + "\n" +
              serialize(clipboardCall(2)) + "\n" +
              serialize(value({{"pasteboard", boost::json::object()}})) + "\n" +
              serialize(clipboardCall(3)));
    EXPECT_EQ(next().at("editor"), "presented");
    EXPECT_EQ(next(), boost::json::parse(R"({"editor": "dismissed"})"));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 1, "resolve": {"status": "gespeichert"}})"));
    EXPECT_EQ(next(),
              value({{"call", 2}, {"resolve", {{"base64", pdfBase64}, {"name", "beleg.pdf"}}}}));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 3, "resolve": {}})"));
    finish();
}

TEST_F(ApplicationTest, ScenePlatformEventsAreForwarded) {
    send({{"openURL", {"beleg://zeige/1", "https://example.org/a"}}});
    const value opened = next();
    EXPECT_EQ(opened.at("forwarded"), "openURL");
    // The URLs are compared as a multiset, so their order in the forwarded line is not required.
    std::multiset<std::string> urls;
    for (const auto& url : opened.at("urls").as_array()) {
        urls.emplace(url.as_string());
    }
    EXPECT_EQ(urls, (std::multiset<std::string>{"beleg://zeige/1", "https://example.org/a"}));
    send({{"continueActivity", "beleg.ansehen"}});
    EXPECT_EQ(next(),
              boost::json::parse(R"({"forwarded": "continueActivity", "type": "beleg.ansehen"})"));
    finish();
}

TEST_F(ApplicationTest, BadLinesAreEachAnsweredWithAnErrorAndServingGoesOn) {
    // A call member appears in the error only where the line carried a usable id: ids 1 and 2 with
    // an unknown plugin or method do, true as an id does not, nor do lines that are no call at
    // all.
    const std::vector<std::pair<std::string, value>> bad = {
        {"kein JSON", nullptr},
        {"[]", nullptr},
        {R"({"call": 1, "plugin": "Unbekannt", "method": "x"})", 1},
        {R"({"call": 2, "plugin": "BelegZwischenablage", "method": "unbekannt"})", 2},
        {R"({"call": true, "plugin": "BelegZwischenablage", "method": "pdfHolen"})", nullptr},
        {R"({"editor": "gespeichert"})", nullptr},
        {R"({"pasteboard": {"pdf": "nicht base64!"}})", nullptr},
        {R"({"pasteboard": {"urls": "file:///a.pdf"}})", nullptr},
        {R"({"openURL": "beleg://x"})", nullptr},
        {R"({"continueActivity": 5})", nullptr},
    };
    for (const auto& [line, id] : bad) {
        SCOPED_TRACE(line);
        app_.send(line);
        const value answer = next();
        EXPECT_TRUE(answer.at("error").is_string());
        EXPECT_EQ(answer.as_object().contains("call"), !id.is_null());
    }
    // The refused pasteboard lines left no PDF, and the program still answers the next call.
    send(clipboardCall(3));
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 3, "resolve": {}})"));
    finish();
}

TEST_F(ApplicationTest, AThousandCallsSentAtOnceAreEachAnsweredOnce) {
    send({{"pasteboard",
           {{"items",
             {{{"types", {"com.adobe.pdf"}}, {"suggestedName", "a.pdf"}, {"data", pdfBase64}}}}}}});
    constexpr int calls = 1000;
    std::string batch;
    // Even ids call the clipboard, odd ids the calendar; odd ids divisible by 3 carry the invalid
    // date x and are rejected. Each valid calendar call cancels the one before it, so the last
    // valid one waits: 999 is divisible by 3, so that is 997.
    for (int id = 0; id < calls; ++id) {
        const value line =
            id % 2 == 0
                ? clipboardCall(id)
                : calendarCall(id, {{"titel", "T"}, {"isoTag", id % 3 ? "2024-05-07" : "x"}});
        batch += boost::json::serialize(line) + "\n";
    }
    // send adds the final newline itself.
    batch.pop_back();
    app_.send(batch);

    std::map<int, value> answers;
    int presented = 0;
    // Every call is answered but the last calendar call, which waits for its editor.
    while (answers.size() < calls - 1) {
        const value line = next();
        // A missing answer stops the loop, so the count below fails instead of the test hanging.
        if (line.is_null()) {
            break;
        }
        if (line.as_object().contains("editor")) {
            ++presented;
            continue;
        }
        ASSERT_TRUE(line.as_object().contains("resolve") || line.as_object().contains("reject"))
            << line;
        const int id = line.at("call").to_number<int>();
        EXPECT_TRUE(answers.emplace(id, line).second) << "answered twice: " << id;
    }
    EXPECT_EQ(answers.size(), std::size_t{calls - 1});
    EXPECT_EQ(presented, 1);  // later editors are refused while the first is shown
    for (const auto& [id, answer] : answers) {
        if (id % 2 == 0) {
            EXPECT_EQ(answer.at("resolve").at("name"), "a.pdf") << id;
        }
    }
    // Ending input answers the waiting call 997 with an error before the program exits with 0.
    app_.closeInput();
    EXPECT_EQ(next(), boost::json::parse(R"({"call": 997, "error":
                           "the input ended while the call still waited for the editor"})"));
    EXPECT_EQ(app_.readLine(), std::nullopt);
    EXPECT_EQ(app_.wait(), 0);
}

TEST_F(ApplicationTest, ACallWaitingForItsEditorDoesNotHoldBackTheLineThatEndsIt) {
    using boost::json::serialize;
    // Clipboard calls are answered from this data item, without reading any file.
    const std::string pdfItem = serialize(value(
        {{"pasteboard", {{"items", {{{"types", {"com.adobe.pdf"}}, {"data", pdfBase64}}}}}}}));
    const struct {
        const char* what;
        std::size_t ortBytes;
        int clipboardCalls;
    } cases[] = {
        {"a call line beyond the read-ahead's bytes", std::size_t{17} << 20, 0},
        // The reader goes on only once the read-ahead is half empty, which the calls answered by
        // loads alone never make it.
        {"a call line beyond half of them, behind calls answered by loads", std::size_t{9} << 20,
         3000},
    };
    int id = 0;
    // 17 << 20 is 17 MiB of location text and 9 << 20 is 9 MiB; in the second case 3000 clipboard
    // calls lie between the calendar line and the saved line that ends its editor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int calendarId = ++id;
        std::string input =
            pdfItem + "\n" +
            serialize(calendarCall(calendarId, {{"titel", "Zahnarzt"},
                                                {"isoTag", "2024-05-07"},
                                                {"ort", std::string(c.ortBytes, 'x')}})) +
            "\n";
        for (int call = 0; call < c.clipboardCalls; ++call) {
            input += serialize(clipboardCall(++id)) + "\n";
        }
        input += serialize(value({{"editor", "saved"}}));
        // From a thread of its own: the answers fill the output pipe while the input is sent.
        std::thread sender([&] { app_.send(input); });
        // Loads may still answer after the editor's line has taken effect.
        int answered = 0;
        bool dismissed = false;
        std::optional<value> calendarAnswer;
        // Reads until the calendar call is answered and every clipboard call is counted; the
        // dismissal may come at any point between.
        while (!calendarAnswer || answered < c.clipboardCalls) {
            const value line = next();
            if (line.is_null()) {
                break;
            }
            if (line == boost::json::parse(R"({"editor": "dismissed"})")) {
                dismissed = true;
            } else if (line.as_object().contains("call") && line.at("call") == calendarId) {
                calendarAnswer = line;
            } else if (line.as_object().contains("call")) {
                ++answered;
            }
        }
        // Joined before the checks so the sender has finished writing, however the loop ended.
        sender.join();
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(calendarAnswer,
                  value({{"call", calendarId}, {"resolve", {{"status", "gespeichert"}}}}));
        EXPECT_EQ(answered, c.clipboardCalls);
    }
    finish();
}

TEST_F(ApplicationTest, EndOfInputWaitsForClipboardLoadsStillUnderWay) {
    char path[] = "/tmp/receipt-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "%PDF-1.7 beleg", 14), 14);
    close(fd);
    // The item names a file, not data, so its load reads from disk; input is closed straight after
    // the call. Without a suggestedName the answer is named beleg.pdf.
    send({{"pasteboard", {{"items", {{{"types", {"com.adobe.pdf"}}, {"file", path}}}}}}});
    send(clipboardCall(1));
    app_.closeInput();
    EXPECT_EQ(next(),
              value({{"call", 1}, {"resolve", {{"base64", pdfBase64}, {"name", "beleg.pdf"}}}}));
    EXPECT_EQ(app_.readLine(), std::nullopt);
    EXPECT_EQ(app_.wait(), 0);
    std::remove(path);
}

TEST_F(ApplicationTest, EndOfInputWaitsForEveryAnswerThatWaitsForTheReader) {
    // Each answer alone fills the output pipe, which is read only once input has ended: the
    // loads wait for the reader, not for their files.
    std::string base64;
    // 16384 groups of 4 characters give 65536 Base64 characters, 49152 bytes once decoded.
    for (int group = 0; group < (48 << 10) / 3; ++group) {
        base64 += "YWJj";  // "abc"
    }
    send({{"pasteboard", {{"items", {{{"types", {"com.adobe.pdf"}}, {"data", base64}}}}}}});
    constexpr int calls = 100;
    std::string batch;
    for (int id = 0; id < calls; ++id) {
        batch += boost::json::serialize(clipboardCall(id)) + "\n";
    }
    batch.pop_back();
    app_.send(batch);
    // Input ends before any answer is read, so every pending answer has to be kept and written
    // once the reader catches up.
    app_.closeInput();

    std::set<int> answered;
    for (int i = 0; i < calls; ++i) {
        const value line = next();
        ASSERT_TRUE(line.is_object()) << i << " answers";
        EXPECT_EQ(line.at("resolve"), value({{"base64", base64}, {"name", "beleg.pdf"}}));
        // Each of the 100 ids must come back exactly once.
        EXPECT_TRUE(answered.insert(line.at("call").to_number<int>()).second);
    }
    EXPECT_EQ(app_.readLine(), std::nullopt);
    EXPECT_EQ(app_.wait(), 0);
}

TEST_F(ApplicationTest, CallIdsAreEchoedExactlyOrRefused) {
    const std::string refused =
        R"({"error":"a number in \"call\" must be written as an integer of at most 64 bits"})";
    const struct {
        const char* what;
        std::string id;
        std::string answer;
    } cases[] = {
        {"the largest unsigned", "18446744073709551615",
         R"({"call":18446744073709551615,"resolve":{}})"},
        {"the smallest signed", "-9223372036854775808",
         R"({"call":-9223372036854775808,"resolve":{}})"},
        {"a text of digits", R"("100000000000000000000001")",
         R"({"call":"100000000000000000000001","resolve":{}})"},
        // Both would be the same double: neither is taken for the other.
        {"beyond 64 bits", "100000000000000000000001", refused},
        {"beyond 64 bits, next", "100000000000000000000002", refused},
        {"a fraction", "1.5", refused},
        {"a whole number with a point", "1.0", refused},
        {"a whole number with an exponent", "1e3", refused},
    };
    // Answers are compared as raw text: parsing them would let a number beyond 64 bits turn into a
    // rounded double.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app_.send(R"({"call":)" + c.id + R"(,"plugin":"BelegZwischenablage","method":"pdfHolen"})");
        EXPECT_EQ(app_.readLine(), c.answer);
    }
    finish();
}

// Runs the application to its end on the given standard input and output (-1: closed) and gives
// its exit status (-1 when it did not exit) and what it wrote on standard error.
std::pair<int, std::string> runToEnd(int input, int output) {
    // Standard error goes to a temporary file, which stays readable after the child has written
    // and exited.
    FILE* errors = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
        // Ignored stays ignored across exec: a write to a closed pipe fails instead of killing.
        signal(SIGPIPE, SIG_IGN);
        // -1 closes the descriptor, so the program starts with that stream missing.
        input < 0 ? close(STDIN_FILENO) : dup2(input, STDIN_FILENO);
        output < 0 ? close(STDOUT_FILENO) : dup2(output, STDOUT_FILENO);
        dup2(fileno(errors), STDERR_FILENO);
        execl(APP_EXECUTABLE, APP_EXECUTABLE, nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // At most 4096 bytes of standard error are kept; the checks need only the first line.
    std::string written(4096, '\0');
    std::rewind(errors);
    written.resize(std::fread(written.data(), 1, written.size(), errors));
    std::fclose(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, written};
}

TEST(ApplicationEndTest, OutputThatCannotBeWrittenOrInputThatCannotBeReadFailsTheRun) {
    char linesPath[] = "/tmp/lines-XXXXXX";
    const int lines = mkstemp(linesPath);
    ASSERT_GE(lines, 0);
    const std::string call = R"({"call":1,"plugin":"BelegZwischenablage","method":"pdfHolen"})"
                             "\n";
    ASSERT_EQ(write(lines, call.data(), call.size()), static_cast<ssize_t>(call.size()));
    // O_CLOEXEC keeps these out of the program except where dup2 places one on its standard input
    // or output, since dup2's copy does not inherit the flag.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int folder = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int closedPipe[2];
    ASSERT_EQ(pipe2(closedPipe, O_CLOEXEC), 0);
    // Closing the read end at once leaves the write end with no reader.
    close(closedPipe[0]);
    // /dev/full fails every write, a readerless pipe fails once SIGPIPE is ignored, and reading a
    // directory fails; each must end the run with a status other than 0 and exactly one line on
    // standard error starting with its message.
    const struct {
        const char* what;
        int input;
        int output;
        const char* message;
    } cases[] = {
        {"output to a full device", lines, full, "cannot write the output lines: "},
        {"output to a pipe nobody reads", lines, closedPipe[1], "cannot write the output lines: "},
        {"output closed", lines, -1, "cannot write the output lines: "},
        {"input closed", -1, null, "cannot read the input lines: "},
        {"input a folder", folder, null, "cannot read the input lines: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines file shares one offset with the child that read it, so it is rewound before
        // each run.
        lseek(lines, 0, SEEK_SET);
        const auto [status, errors] = runToEnd(c.input, c.output);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(errors.starts_with(c.message)) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    for (const int fd : {lines, full, null, folder, closedPipe[1]}) {
        close(fd);
    }
    std::remove(linesPath);
}

TEST(ApplicationEndTest, AFullOutputInNonBlockingModeIsWaitedOnUntilItCanBeWritten) {
    char linesPath[] = "/tmp/lines-XXXXXX";
    const int lines = mkstemp(linesPath);
    ASSERT_GE(lines, 0);
    const std::string input = std::string(R"({"pasteboard":{"pdf":")") + pdfBase64 + R"("}})" +
                              "\n" +
                              R"({"call":1,"plugin":"BelegZwischenablage","method":"pdfHolen"})";
    ASSERT_EQ(write(lines, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(lines, 0, SEEK_SET);
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    // Full before the application starts, so its first write finds no room.
    ASSERT_EQ(fcntl(output[1], F_SETFL, O_NONBLOCK), 0);
    std::size_t filled = 0;
    for (const std::string filler(4096, 'x'); write(output[1], filler.data(), filler.size()) > 0;) {
        filled += filler.size();
    }
    // EAGAIN confirms the loop stopped because the pipe is full, not on another error.
    ASSERT_EQ(errno, EAGAIN);

    // The program inherits the non-blocking flag with the descriptor, so its writes get EAGAIN
    // until the test reads.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(lines, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        execl(APP_EXECUTABLE, APP_EXECUTABLE, nullptr);
        _exit(127);
    }
    // Without the parent's write end open, the reader sees end of output once the program exits.
    close(output[1]);
    // Not a timing: an application that took the full pipe for a broken one would have ended by
    // now; one that waits for room cannot end before it is read.
    int status = 0;
    pid_t ended = 0;
    // Up to 50 checks 10 ms apart, half a second in all.
    for (int step = 0; step < 50 && ended == 0; ++step) {
        usleep(10000);
        ended = waitpid(pid, &status, WNOHANG);
    }
    EXPECT_EQ(ended, 0) << "ended while its output was full";
    std::string written;
    char chunk[65536];
    // Reads until end of output, or until no byte comes for 20 seconds.
    for (pollfd readable{output[0], POLLIN, 0}; poll(&readable, 1, 20000) > 0;) {
        const ssize_t n = read(output[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        written.append(chunk, static_cast<std::size_t>(n));
    }
    if (ended == 0) {
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(written.size(), filled);
    // After the filler come exactly the connection line and the answer, each ended by a newline.
    EXPECT_EQ(
        written.substr(filled),
        std::string(R"({"forwarded":"connection","role":"UIWindowSceneSessionRoleApplication"})") +
            "\n" + R"({"call":1,"resolve":{"base64":")" + pdfBase64 + R"(","name":"beleg.pdf"}})" +
            "\n");
    close(output[0]);
    close(lines);
    std::remove(linesPath);
}

// Hostile clipboard contents. Lines go in and are compared as text: the application's answers
// to these are stable.
class HostileClipboardTest : public ApplicationTest {
  protected:
    // Each test gets its own temporary folder, removed with all its files in TearDown.
    void SetUp() override {
        ApplicationTest::SetUp();
        char name[] = "/tmp/hostile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Sends the pasteboard line and then a clipboard call with the given id, and gives back the
    // raw answer line.
    std::string answerTo(const std::string& pasteboard, int id) {
        app_.send(R"({"pasteboard":)" + pasteboard + "}");
        app_.send(R"({"call":)" + std::to_string(id) +
                  R"(,"plugin":"BelegZwischenablage","method":"pdfHolen"})");
        return app_.readLine().value_or("no answer");
    }

    std::filesystem::path folder_;
};

TEST_F(HostileClipboardTest, WhatNamesNoReadableFileIsSkippedAndTheProgramStillEnds) {
    const std::string folder = folder_.string();
    // A FIFO with no writer would block a plain open for reading; the expected empty answer shows
    // the load does not wait on it.
    ASSERT_EQ(mkfifo((folder + "/warte.pdf").c_str(), 0600), 0);
    std::ofstream(folder_ / "beleg", std::ios::binary) << "%PDF-1.7 beleg";
    std::ofstream(folder_ / "da.pdf", std::ios::binary) << "%PDF-1.7 beleg";
    std::ofstream(folder_ / "riesig.pdf", std::ios::binary);
    // 1 << 40 bytes, a sparse file of 1 TiB, too large to be read into memory.
    std::filesystem::resize_file(folder_ / "riesig.pdf", std::uintmax_t{1} << 40);
    // Every case must resolve with an empty object: neither a NUL in the path, escaped or in JSON,
    // nor a URL host other than the local one, nor an empty path yields a file.
    const struct {
        const char* what;
        std::string pasteboard;
    } cases[] = {
        {"a FIFO without a writer", R"({"urls":["file://)" + folder + R"(/warte.pdf"]})"},
        {"an item's FIFO",
         R"({"items":[{"types":["com.adobe.pdf"],"file":")" + folder + R"(/warte.pdf"}]})"},
        {"a file too large for memory", R"({"urls":["file://)" + folder + R"(/riesig.pdf"]})"},
        {"an escaped NUL", R"({"urls":["file://)" + folder + R"(/beleg%00.pdf"]})"},
        {"an item's path holding NUL",
         R"({"items":[{"types":["com.adobe.pdf"],"file":")" + folder + R"(/beleg\u0000.pdf"}]})"},
        {"another machine's file", R"({"urls":["file://elsewhere)" + folder + R"(/da.pdf"]})"},
        {"an item's empty path", R"({"items":[{"types":["com.adobe.pdf"],"file":""}]})"},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        EXPECT_EQ(answerTo(c.pasteboard, id),
                  R"({"call":)" + std::to_string(id) + R"(,"resolve":{}})");
    }
    // All unreadable URLs come first and the readable item file last; the file has no extension,
    // yet the answer is named beleg.pdf.
    EXPECT_EQ(
        answerTo(R"({"urls":["file://)" + folder + R"(/warte.pdf","file://)" + folder +
                     R"(/riesig.pdf","file://)" + folder + R"(/beleg%00.pdf"],)" +
                     R"("items":[{"types":["com.adobe.pdf"],"file":")" + folder + R"(/beleg"}]})",
                 id + 1),
        R"({"call":)" + std::to_string(id + 1) +
            R"(,"resolve":{"base64":"JVBERi0xLjcgYmVsZWc=","name":"beleg.pdf"}})")
        << "the readable source after them is still found";
    // Ending with finish shows that no load, such as one on the FIFO, keeps the program from
    // exiting.
    finish();
}

}  // namespace
