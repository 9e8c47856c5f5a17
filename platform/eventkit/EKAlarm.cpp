/*
 * Wraps the given offset in a new shared alarm.
 */
#include "platform/eventkit/EKAlarm.h"

std::shared_ptr<EKAlarm> EKAlarm::alarmWithRelativeOffset(double offset) {
    return std::make_shared<EKAlarm>(offset);
}
