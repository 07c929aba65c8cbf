// Platform: when a frame is shown and when the game gets control back. Pure arithmetic over
// times in milliseconds, kept apart from SDL so that tests can drive it with a made-up clock.
#pragma once

#include <array>

namespace platform {

constexpr double kFramePeriodMs = 1000.0 / 60.0;

// A frame is shown as soon as it is drawn; the wait comes afterwards and ends shortly before
// the next frame is due, so that the game reads its keys as late as it can and a key reaches
// the screen about half a frame after it is pressed. How shortly before (the margin) is learned
// from the time recent frames took between getting control back and being shown.
//
// Where presentation waits for a vertical blank at about 60 Hz, the blank is the schedule: the
// wait ends the margin before the next blank, and no cap of ours competes with it (a 60.05 Hz
// monitor would otherwise show a frame twice now and then). Elsewhere (no vertical blank, a
// faster display, a minimised or hidden window) we keep a schedule of 60 frames a second. A
// late frame keeps that schedule; a machine too slow for it draws as fast as it can; only a
// stall (the game-over pause, a screen change) starts a new schedule.
//
// Trust in the blank is checked: now and then one frame is handed over early, and a present
// that then returns before the blank could have come did not wait. After trust is lost, the
// last frame is now and then presented once more (the screen does not change); presents that
// wait a whole blank for it bring trust back.
class FramePacer
{
  public:
    // `refreshHz` is the display's refresh rate (0 when unknown); `vsync` whether presentation
    // was asked to wait for the vertical blank.
    FramePacer(bool vsync, int refreshHz);

    // A frame went to the screen: it was handed to presentation at `ready` and presenting
    // returned at `shown` (later only where presenting waits for the blank). `hidden`: the
    // window is minimised or hidden, where drivers may stop waiting. Gives the time until which
    // to wait before the game goes on; it may lie in the past.
    double Shown(double ready, double shown, bool hidden);
    // A frame was not shown (its picture had not changed) at `now`: nothing waited for a blank,
    // so the game keeps to its own schedule, a frame period after the frame before, until the
    // next frame is shown. Gives the time until which to wait.
    double Skipped(double now, bool hidden);

    // Whether to present the same frame once more now, as a check that presenting waits; if
    // so, Probed gives the times that presenting began and returned.
    bool WantsProbe() const { return probeDue_; }
    void Probed(double began, double returned);

    bool TrustsVerticalBlank() const { return trustBlank_; }
    // How long before a frame is due the game gets control back, for a frame of `period` ms.
    double Margin(double period) const;

  private:
    void Learn(double need);
    void JudgeBlank(double interval);

    bool canTrust_;
    double blankPeriod_;
    bool trustBlank_;

    double due_ = 0;           // when the frame just shown was due, on our own schedule
    double start_ = 0;         // when the game got control back for the next frame
    bool started_ = false;     // start_ is known
    double lastShown_ = -1;    // the previous present paced by the blank, or negative
    bool checkFrame_ = false;  // this frame was handed over early to see the blank wait
    int sinceCheck_ = 0;
    int failedChecks_ = 0;
    bool probeDue_ = false;
    int sinceProbe_ = 0;
    int waitedProbes_ = 0;

    // What the last frames needed from getting control back to being shown (or, where the
    // blank paces, to being handed over), and extra room after a missed blank.
    static constexpr int kRemembered = 120;
    std::array<double, kRemembered> needs_{};
    int needCount_ = 0;
    int nextNeed_ = 0;
    double missPad_ = 0;
};

}  // namespace platform
