#pragma once

// A point in time, counted in seconds from the platform's reference date,
// 2001-01-01T00:00:00Z.
class Date {
  public:
    // Seconds from the reference date back to 1970-01-01T00:00:00Z.
    static constexpr double referenceDateSince1970 = 978307200.0;

    explicit constexpr Date(double timeIntervalSinceReferenceDate)
        : sinceReferenceDate_(timeIntervalSinceReferenceDate) {}

    constexpr double timeIntervalSinceReferenceDate() const { return sinceReferenceDate_; }
    constexpr double timeIntervalSince1970() const {
        return sinceReferenceDate_ + referenceDateSince1970;
    }

    friend constexpr bool operator==(Date, Date) = default;

  private:
    double sinceReferenceDate_;
};
