// Tests: trail marks and pop markers: their lifetimes, frames, drawing and removal.
#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"

using namespace platform;

namespace {

// The cap of 1000 turns an effect that would not finish into a failed count instead of a hang.
// Finished() is asked before each update, so an effect that is already over gives 0.
template <typename T>
int UpdatesUntilFinished(T& effect)
{
    int n = 0;
    while (!effect.Finished() && n < 1000) {
        effect.Update();
        ++n;
    }
    return n;
}

// The list owns the mark; the returned pointer is a borrowed view that dies when the mark is
// removed or the list is cleared.
TShellPath* AddMark(float alpha)
{
    auto mark = std::make_unique<TShellPath>();
    mark->alpha = alpha;
    mark->graphic = 6;
    effects.push_back(std::move(mark));
    return static_cast<TShellPath*>(effects.back().get());
}

TPopping* AddPop(int points, float x = 100, float y = 100)
{
    auto pop = std::make_unique<TPopping>();
    pop->score = points;
    pop->x = x;
    pop->y = y;
    effects.push_back(std::move(pop));
    return static_cast<TPopping*>(effects.back().get());
}

}  // namespace

TEST(Effects, LifetimesFollowSinglePrecision)
{
    TShellPath first, second;
    first.alpha = 0.95f;
    second.alpha = 0.9f;
    TPopping pop;
    EXPECT_EQ(UpdatesUntilFinished(first), 10);
    // In exact arithmetic nine steps of 0.1 take 0.9 to zero. In floats they end a hair below it,
    // which the two bounds on alpha pin down, and the mark is over after nine updates.
    EXPECT_EQ(UpdatesUntilFinished(second), 9);
    EXPECT_LT(second.alpha, 0.0f);
    EXPECT_GT(second.alpha, -0.001f);
    EXPECT_EQ(UpdatesUntilFinished(pop), 41);
}

TEST(Effects, PopMarkersChangeFrameAsTheyFade)
{
    TPopping pop;
    // Updates 1 to 13 show frame 0, 14 to 26 frame 1, and 27 onward frame 2; index i holds the
    // frame after update i + 1.
    const int frameAfter[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
    for (int i = 0; i < 28; ++i) {
        pop.Update();
        EXPECT_EQ(pop.graphic, frameAfter[i]) << "after update " << i + 1;
    }
}

using EffectsList = GameTest;

// The marks at 0.05 all expire in this one pass, two of them side by side. A removal that also
// stepped forward would skip the next entry.
TEST_F(EffectsList, RemovalsInOnePassSkipNothingAndRepeatNothing)
{
    AddPop(100);
    AddMark(0.05f);  // fades out now, in the middle of the list
    AddMark(0.05f);  // and its neighbour with it
    AddPop(200);
    AddMark(0.05f);
    AddPop(300);
    UpdateEffects();
    ASSERT_EQ(effects.size(), 3u);
    for (const auto& e : effects) {
        const auto* pop = dynamic_cast<const TPopping*>(e.get());
        ASSERT_NE(pop, nullptr);
        // A skipped pop would not have faded at all, and one updated twice would be near 0.95.
        EXPECT_FLOAT_EQ(pop->alpha, 0.975f) << pop->score << " updated exactly once";
    }
    EXPECT_EQ(static_cast<const TPopping*>(effects[1].get())->score, 200) << "order kept";
}

TEST_F(EffectsList, AnEmptyListDoesNothing)
{
    Fill(0, 0, 0);
    UpdateEffects();
    DrawEffects();
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(CanvasAt(320, 240), (Rgb{0, 0, 0}));
}

TEST_F(EffectsList, PopLabelsAreCentredOnThePop)
{
    // The label's top glyph row is at y - 5 + 4; the first character's ink shows where it starts.
    const struct
    {
        int points;
        // Characters are 8 pixels wide, so "300" spans 24 and starts 12 left of the pop, and
        // "1000" spans 32 and starts 16 left. The last term is the blank margin inside the first
        // glyph.
        int firstInk;  // x of the first lit pixel of the label's top row
    } cases[] = {{300, 100 - 12 + 1}, {1000, 100 - 16 + 3}};
    for (const auto& c : cases) {
        effects.clear();
        // One update leaves alpha at 0.975, hence a green of about 249 instead of 255.
        AddPop(c.points)->Update();
        Fill(0, 0, 0);
        DrawEffects();
        EXPECT_TRUE(Near(CanvasAt(c.firstInk, 99), Rgb{0, 249, 0}, 2))
            << c.points << ": " << CanvasAt(c.firstInk, 99);
        EXPECT_EQ(CanvasAt(c.firstInk - 1, 99), (Rgb{0, 0, 0})) << c.points;
    }
}

TEST_F(EffectsList, TrailMarksFlattenAsTheyFadeAndLeaveTheStateClean)
{
    TShellPath* mark = AddMark(0.5f);
    mark->x = 200;
    mark->y = 200;
    Fill(0, 0, 0);
    DrawEffects();
    // Half height: the 32-pixel frame covers 16 rows about its centre.
    int rows = 0;
    for (int y = 180; y < 220; ++y) {
        bool lit = false;
        for (int x = 184; x < 216; ++x) lit = lit || CanvasAt(x, y) != (Rgb{0, 0, 0});
        rows += lit;
    }
    EXPECT_GT(rows, 4);
    EXPECT_LE(rows, 16);
    // A leftover scale, alpha or colour from the marks would change the size or shade of this
    // plain 2 by 2 square.
    FillRect(0, 0, 2, 2);
    EXPECT_EQ(CanvasAt(1, 1), (Rgb{255, 255, 255}));
    EXPECT_NE(CanvasAt(2, 2), (Rgb{255, 255, 255}));
}
