// A bar written in the analyze dialog is kept with its stretch of the tune:
// the next Analyze of the stretch, and the next run, bring it back to edit.
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "app/ui/CCopyDownDlg.h"
#include "audio/ui/CWavePicture.h"
#include "areas/ui/CAreaDlg.h"
#include "widgets/ui/COffScreenPicture.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/MouseActions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace harkwell {
namespace {

using testing::Click;
using testing::Drag;
using testing::WriteTune;

class CCopyDownDlgKeptBarsTest : public testing::MainWindowFixture {
protected:
    // Marks the tune's first stretch, copies it down and analyses the piece
    // of the panel from `from` to `to` (pixels).
    void AnalyzePiece(CCopyDownDlg& window, int from, int to)
    {
        Drag(window.TunePictureHost(), 100, 600);
        Click(window.ButtonHost(4));  // Copy Down
        Drag(window.AreaPanel().PictureHost(), from, to);
        Click(window.ButtonHost(10));  // Analyze
    }

    void DoubleClickKey(CCopyDownDlg& window, int note)
    {
        CKeyboardPicture& keyboard = window.AnalyzeDialog().Keyboard();
        const KeyboardLayout& layout = keyboard.Layout();
        const auto& key = layout.Keys().at(static_cast<std::size_t>(note - layout.Lowest()));
        QTest::mouseDClick(keyboard.Host(), Qt::LeftButton, {}, {(key.left + key.right) / 2, key.bottom - 3});
    }

    static int FirstEntry(const CCopyDownDlg& window, int position)
    {
        return const_cast<CCopyDownDlg&>(window).AnalyzeDialog().Grid().At(position).entries[0];
    }
};

TEST_F(CCopyDownDlgKeptBarsTest, ABarComesBackOnTheNextAnalyzeOfItsStretchAndAfterARestart)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 441000);
    {
        auto window = Start();
        LoadThroughThePrompt(*window, tune);
        AnalyzePiece(*window, 100, 400);
        ASSERT_EQ(FirstEntry(*window, 0), ScoreGrid::kRest);
        DoubleClickKey(*window, 64);
        ASSERT_EQ(FirstEntry(*window, 0), 64);

        // Another stretch starts from a whole rest; the first one's bar is still there.
        AnalyzePiece(*window, 500, 800);
        EXPECT_EQ(FirstEntry(*window, 0), ScoreGrid::kRest);
        AnalyzePiece(*window, 100, 400);
        EXPECT_EQ(FirstEntry(*window, 0), 64);
        EXPECT_EQ(window->AnalyzeDialog().Grid().LengthAt(0), 4);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "work"));

    auto window = Start();
    ASSERT_TRUE(window->TuneLoaded());
    AnalyzePiece(*window, 100, 400);
    EXPECT_EQ(FirstEntry(*window, 0), 64) << "the bar was kept with the tune";
    EXPECT_TRUE(messages_.messages.empty());
}

// Coming back to a tune after another one brings back its areas and bars.
TEST_F(CCopyDownDlgKeptBarsTest, ATuneOpenedAgainComesBackWithItsAreasSettingsAndBars)
{
    const std::string first = WriteTune(dir_, "first.wav", 441000);
    const std::string second = WriteTune(dir_, "second.wav", 220500);
    auto window = Start();
    LoadThroughThePrompt(*window, first);
    AnalyzePiece(*window, 100, 400);
    DoubleClickKey(*window, 67);
    Click(window->ButtonHost(21));  // Add Separator
    const std::int32_t separators = window->Setup().separators.separatorCount;
    ASSERT_EQ(separators, 2);
    const std::size_t areas = window->Pictures().Areas(0)->size();
    ASSERT_GT(areas, 0u);

    LoadThroughThePrompt(*window, second);
    EXPECT_EQ(window->Pictures().Areas(0)->size(), 0u) << "a new tune starts afresh";
    EXPECT_EQ(window->Setup().separators.separatorCount, 1);

    LoadThroughThePrompt(*window, first);
    EXPECT_EQ(window->Pictures().Areas(0)->size(), areas);
    EXPECT_EQ(window->Setup().separators.separatorCount, separators);
    EXPECT_EQ(window->Setup().tunePath, first);
    AnalyzePiece(*window, 100, 400);
    EXPECT_EQ(FirstEntry(*window, 0), 67);
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
