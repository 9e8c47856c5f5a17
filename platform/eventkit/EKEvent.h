/*
 * Holds an event's fields as plain values: a title that starts empty, an all-day flag that starts
 * false, and a start, end, location and notes that stay empty optionals until set. Alarms are kept
 * in the order added. The store is fixed at construction and shared with whoever else holds it.
 * Setters store what they are given without relating one field to another.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/eventkit/EKAlarm.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSObject.h"

// An unsaved calendar event, bound to the store it was made on.
class EKEvent : public NSObject {
  public:
    static std::shared_ptr<EKEvent> eventWithEventStore(std::shared_ptr<EKEventStore> store);

    explicit EKEvent(std::shared_ptr<EKEventStore> store) : eventStore_(std::move(store)) {}

    const std::shared_ptr<EKEventStore>& eventStore() const { return eventStore_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool allDay() const { return allDay_; }
    void setAllDay(bool allDay) { allDay_ = allDay; }
    const std::optional<Date>& startDate() const { return startDate_; }
    void setStartDate(Date date) { startDate_ = date; }
    const std::optional<Date>& endDate() const { return endDate_; }
    void setEndDate(Date date) { endDate_ = date; }
    const std::optional<std::string>& location() const { return location_; }
    void setLocation(std::string location) { location_ = std::move(location); }
    const std::optional<std::string>& notes() const { return notes_; }
    void setNotes(std::string notes) { notes_ = std::move(notes); }

    // Appends in call order; adding the same alarm twice keeps both entries.
    void addAlarm(std::shared_ptr<EKAlarm> alarm) { alarms_.push_back(std::move(alarm)); }
    const std::vector<std::shared_ptr<EKAlarm>>& alarms() const { return alarms_; }

  private:
    const std::shared_ptr<EKEventStore> eventStore_;
    std::string title_;
    bool allDay_ = false;
    std::optional<Date> startDate_;
    std::optional<Date> endDate_;
    std::optional<std::string> location_;
    std::optional<std::string> notes_;
    std::vector<std::shared_ptr<EKAlarm>> alarms_;
};
