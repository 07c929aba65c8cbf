// Platform: frame pacing: show at once, wait afterwards, and learn how long before the next
// frame the wait must end.
#include "display/pacer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Refresh rates whose vertical blank is close enough to 60 Hz to pace the game by itself.
constexpr int kSlowestTrusted = 50;
constexpr int kFastestTrusted = 61;

// The margin: the most that the remembered frames needed, a quarter more, and a millisecond
// for the sleep's own lateness and what we cannot time (the driver's work in presenting). It
// starts generous, and never leaves less than 2 ms of sleep a frame, so that a wrong guess can
// cost a late frame but never spin a core.
constexpr double kStartMarginMs = 4.0;
constexpr double kMarginGrowth = 1.25;
constexpr double kSafetyMs = 1.0;
constexpr double kShortestMarginMs = 1.5;
constexpr double kShortestSleepMs = 2.0;

// A frame that took longer than this was a stall (the game-over pause, a screen change), not a
// slow machine: it teaches nothing and starts a new schedule.
constexpr double kStallMs = 100.0;

// A missed blank adds a millisecond of room, up to six, given back over ten seconds.
constexpr double kMissPadMs = 1.0;
constexpr double kLargestMissPadMs = 6.0;
constexpr double kMissPadDecayMs = 1.0 / 600;

// One frame in 30 is handed over early to check that the blank waits; two failed checks in a
// row end the trust. Untrusted, one frame in 120 is presented again; three in a row that
// waited most of a blank bring the trust back.
constexpr int kCheckEvery = 30;
constexpr int kFailedChecksToDistrust = 2;
constexpr int kProbeEvery = 120;
constexpr int kWaitedProbesToTrust = 3;
constexpr double kWaitedFraction = 0.75;

}  // namespace

FramePacer::FramePacer(bool vsync, int refreshHz)
    : canTrust_(vsync && refreshHz >= kSlowestTrusted && refreshHz <= kFastestTrusted),
      blankPeriod_(canTrust_ ? 1000.0 / refreshHz : kFramePeriodMs),
      trustBlank_(canTrust_)
{
}

double FramePacer::Margin(double period) const
{
    if (needCount_ == 0) return std::min(kStartMarginMs, period - kShortestSleepMs);
    const double most = *std::max_element(needs_.begin(), needs_.begin() + needCount_);
    const double margin = most * kMarginGrowth + kSafetyMs + missPad_;
    return std::clamp(margin, kShortestMarginMs, period - kShortestSleepMs);
}

void FramePacer::Learn(double need)
{
    needs_[nextNeed_] = std::max(0.0, need);
    nextNeed_ = (nextNeed_ + 1) % kRemembered;
    needCount_ = std::min(needCount_ + 1, kRemembered);
}

// Where the blank paces: the time from the previous present to this one.
void FramePacer::JudgeBlank(double interval)
{
    if (checkFrame_) {
        // Handed over right after the previous blank, a present that waits returns at the
        // next one.
        failedChecks_ = interval < kWaitedFraction * blankPeriod_ ? failedChecks_ + 1 : 0;
        if (failedChecks_ >= kFailedChecksToDistrust) trustBlank_ = false;
        return;
    }
    if (interval > 1.5 * blankPeriod_)
        missPad_ = std::min(missPad_ + kMissPadMs, kLargestMissPadMs);
    else
        missPad_ = std::max(0.0, missPad_ - kMissPadDecayMs);
}

double FramePacer::Shown(double ready, double shown, bool hidden)
{
    const bool blankPaces = trustBlank_ && !hidden;
    const double period = blankPaces ? blankPeriod_ : kFramePeriodMs;
    // A slow frame (a slow machine) widens the margin as far as it goes; a stall teaches
    // nothing, and no blank was missed for want of margin.
    const double need = started_ ? (blankPaces ? ready : shown) - start_ : 0;
    const bool stall = need > kStallMs;
    if (started_ && !stall) Learn(std::min(need, period));
    if (blankPaces && lastShown_ >= 0 && !stall) JudgeBlank(shown - lastShown_);
    checkFrame_ = false;
    probeDue_ = false;

    double wakeAt;
    if (blankPaces) {
        lastShown_ = shown;
        due_ = shown;
        if (++sinceCheck_ >= kCheckEvery) {
            sinceCheck_ = 0;
            checkFrame_ = true;
            wakeAt = shown;
        } else {
            wakeAt = shown + period - Margin(period);
        }
    } else {
        lastShown_ = -1;
        // Late, the schedule stays: the next frame is due at its next point after this show,
        // without rushing to catch up the ones missed. After a stall (or a clock that went
        // back), a new schedule from now.
        if (!started_ || stall || due_ - shown > period) due_ = shown;
        due_ += period * (std::floor(std::max(0.0, shown - due_) / period) + 1);
        // A frame that took longer than a period (a machine too slow for 60 frames a second)
        // is followed by the next at once: no wait of ours slows such a machine further.
        wakeAt = need > period && !stall ? shown : due_ - Margin(period);
        if (canTrust_ && !trustBlank_ && !hidden && ++sinceProbe_ >= kProbeEvery) {
            sinceProbe_ = 0;
            probeDue_ = true;
        }
    }
    start_ = std::max(wakeAt, shown);
    started_ = true;
    return wakeAt;
}

double FramePacer::Skipped(double now, bool hidden)
{
    const double period = trustBlank_ && !hidden ? blankPeriod_ : kFramePeriodMs;
    // Paced by the blank, due_ is when the last frame was shown; this one was due a period
    // later. Elsewhere due_ is already this frame's.
    if (lastShown_ >= 0) due_ = lastShown_ + period;
    lastShown_ = -1;  // the next present's interval spans frames not shown: it judges nothing
    checkFrame_ = false;
    probeDue_ = false;
    if (!started_ || now - due_ > kStallMs || due_ - now > period) due_ = now;
    due_ += period * (std::floor(std::max(0.0, now - due_) / period) + 1);
    const double wakeAt = due_ - Margin(period);
    start_ = std::max(wakeAt, now);
    started_ = true;
    return wakeAt;
}

void FramePacer::Probed(double began, double returned)
{
    probeDue_ = false;
    start_ = std::max(start_, returned);
    waitedProbes_ = returned - began >= kWaitedFraction * blankPeriod_ ? waitedProbes_ + 1 : 0;
    if (waitedProbes_ < kWaitedProbesToTrust) return;
    trustBlank_ = true;
    waitedProbes_ = 0;
    failedChecks_ = 0;
    sinceCheck_ = 0;
}

}  // namespace platform
