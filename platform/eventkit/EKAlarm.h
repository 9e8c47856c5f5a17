#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

// A reminder at a fixed offset from its event's start.
class EKAlarm : public NSObject {
  public:
    // `offset` in seconds; negative lies before the start.
    static std::shared_ptr<EKAlarm> alarmWithRelativeOffset(double offset);

    explicit EKAlarm(double offset) : relativeOffset_(offset) {}

    double relativeOffset() const { return relativeOffset_; }

  private:
    double relativeOffset_;
};
