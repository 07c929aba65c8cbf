// Tests: whole sessions through the real program (session.h).
#include "session.h"

#include <algorithm>
#include <cstdio>

#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"
#include "input/keys.h"
#include "recording/recording.h"
#include "seam.h"

using namespace platform;

namespace {

// What a run throws when its recording or playback could not start.
struct NotStarted
{
};

}  // namespace

void ThrowEnded(int status)
{
    throw Ended{status};
}

uint64_t FrameHash()
{
    const uint32_t* p = seam::LastPresented();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
        h = (h ^ (p[i] & 0xffffff)) * 1099511628211ull;
    return h;
}

Outcome RunWith(const std::function<bool()>& start, const std::function<void(int)>& onFrame)
{
    Outcome run;
    try {
        run.status = RunProgramWith(
            [&] {
                seam::SetEndHook(ThrowEnded);
                if (!start()) throw NotStarted{};
            },
            [&] {
                run.frames.push_back(FrameHash());
                onFrame(static_cast<int>(run.frames.size()));
            });
    } catch (const Ended& e) {
        run.status = e.status;
    } catch (const NotStarted&) {
        seam::Reset();
    }
    run.lastScore = score;
    run.best = bestScore;
    return run;
}

std::string TempPath(const char* name)
{
    const std::string path = TestFile(name);
    std::remove(path.c_str());
    return path;
}

bool Record(const std::string& path)
{
    std::string error;
    const bool ok = RecordTo(path, "1.0.0", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

Verified Verify(const std::string& path)
{
    testing::internal::CaptureStdout();
    const Outcome run = RunWith(
        [&] {
            std::string error;
            return VerifyFrom(path, "1.0.0", &error);
        },
        [](int) {});
    return Verified{run.status, testing::internal::GetCapturedStdout()};
}

bool Replay(const std::string& path)
{
    std::string error;
    const bool ok = ReplayFrom(path, "1.0.0", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

void Session::Frame(int n)
{
    const int32_t now = seam::Clock();
    seam::AdvanceClock(n % 400 == 0 ? 700 : (n % 3 == 0 ? 16 : 17));
    if (gameState == kTitle) {
        if (inGame > 0) inGame = 0;
        if (n % 10 == 0) seam::ScriptPress(now, games < 2 ? kKeySpace : kKeyEscape);
        return;
    }
    if (inGame++ == 0) ++games;
    lost += gameState == kLost;
    bestChain = std::max(bestChain, chainValue);
    const int g = inGame;
    if (games == 1 && (g == 100 || g == 160)) seam::ScriptPress(now, kKeyP);  // pause, go on
    if (games == 1 && g == 400) seam::ScriptFocusLost(now);
    if (games == 1 && g == 440) seam::ScriptPress(now, kKeyP);
    if (games == 1 && g < 1500) player.Act(now);
    if (games == 2 && g < 200) player.Act(now);
    if (games == 2 && g == 260) seam::ScriptPress(now, kKeyEscape);
}

const std::string& Recorded()
{
    static const std::string path = [] {
        const std::string p = TempPath("session-of-two-games.lanepop");
        Session session;
        RunWith([&] { return Record(p); }, [&](int n) { session.Frame(n); });
        return p;
    }();
    return path;
}

const std::vector<PaceFrame>& AtPace()
{
    static const std::vector<PaceFrame> frames = [] {
        std::vector<PaceFrame> f;
        RunWith([] { return Replay(Recorded()); },
                [&](int) {
                    f.push_back({seam::WhereInReplay().moment, FrameHash(), gameState, score});
                });
        return f;
    }();
    return frames;
}

int FrameAt(int32_t moment)
{
    const std::vector<PaceFrame>& f = AtPace();
    int i = 0;
    while (i + 1 < static_cast<int>(f.size()) && f[i + 1].moment <= moment) ++i;
    return i;
}

std::string Field(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "";
    size_t from = at + key.size() + 3;
    while (from < json.size() && json[from] == ' ') ++from;
    const size_t to = json.find_first_of(",}", from);
    std::string value = json.substr(from, to - from);
    if (!value.empty() && value[0] == '"') value = value.substr(1, value.size() - 2);
    return value;
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}
