// Listening: the play setting dialog, its keys on the three windows, the
// settings kept with the tune, the play line and the mark's times.
#include "app/ui/CPlaySettingDlg.h"

#include "analysis/ui/CAnalyzeDlg.h"
#include "app/MainWindowLayout.h"
#include "app/MarkTimes.h"
#include "areas/ui/CAreaDlg.h"
#include "audio/ui/CWavePicture.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/ModalWatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace harkwell {
namespace {

using testing::Click;
using testing::Drag;

// The speed list and the fine speed box update each other, and Set copies every control into the
// ListeningSettings given to the dialog.
TEST(CPlaySettingDlg, TheListAndTheFineSpeedFollowEachOtherAndSetTakesEveryControl)
{
    ListeningSettings listening;
    CPlaySettingDlg setting(nullptr, listening);
    EXPECT_EQ(setting.SpeedList()->currentText(), "Standard");
    EXPECT_EQ(setting.FineSpeed()->value(), 1.0);

    // List index 1 stands for 0.75, so picking it moves the fine speed there.
    setting.SpeedList()->setCurrentIndex(1);
    EXPECT_EQ(setting.FineSpeed()->value(), 0.75);
    setting.FineSpeed()->setValue(1.5);
    EXPECT_EQ(setting.SpeedList()->currentText(), "1.5 Fast");
    // From 1.5, five steps down land on 1.25, so one step is 0.05; no list entry matches 1.25, so
    // the list shows no selection, index -1.
    setting.FineSpeed()->stepBy(-5);
    EXPECT_EQ(setting.SpeedList()->currentIndex(), -1) << "1.25 is none of the list's speeds";
    // A hundred steps down stop at the lowest speed, 0.25, rather than going below it.
    setting.FineSpeed()->stepBy(-100);
    EXPECT_EQ(setting.FineSpeed()->value(), 0.25);

    setting.FineSpeed()->setValue(0.65);
    setting.LoopBox()->setChecked(true);
    // Gap list index 3 is a two-second gap, and engine list index 1 is Splice.
    setting.GapList()->setCurrentIndex(3);
    setting.EngineList()->setCurrentIndex(1);
    // -13 semitones comes out as -12 in the settings, the lowest transpose the dialog keeps.
    setting.Semitones()->setValue(-13);
    setting.Cents()->setValue(20);
    setting.Tuning()->setValue(430);
    setting.Set();
    ListeningSettings expected;
    expected.speed = 0.65;
    expected.loop = true;
    expected.loopGapSeconds = 2.0;
    expected.engine = StretchEngine::Splice;
    expected.transposeSemitones = -12;
    expected.transposeCents = 20;
    expected.tuningA4Hz = 430;
    EXPECT_EQ(listening, expected);
}

TEST(CPlaySettingDlg, EstimateFillsInTheTuningOrSaysWhyItCannot)
{
    // Each case gives the estimator's answer, the tuning expected after Estimate and the text
    // shown: an estimate inside 415–466 Hz is taken, while one outside it, or none at all, leaves
    // the default 440 Hz.
    struct Case {
        std::optional<double> estimate;
        double tuning;
        QString said;
    } const cases[] = {
        {442.3, 442.3, "Estimated A4: 442.3 Hz"},
        {480.0, 440.0, "The estimate, 480.0 Hz, lies outside 415–466 Hz; the tuning is kept."},
        {std::nullopt, 440.0, "No tuning could be estimated; the tuning is kept."},
    };
    for (const Case& c : cases) {
        ListeningSettings listening;
        // The third argument is the estimator the Estimate button calls; it captures the current
        // case by reference.
        CPlaySettingDlg setting(nullptr, listening, [&c] { return c.estimate; });
        setting.EstimateButton()->click();
        EXPECT_DOUBLE_EQ(setting.Tuning()->value(), c.tuning);
        EXPECT_EQ(setting.EstimateResult()->text(), c.said);
    }
}

class CCopyDownDlgListenTest : public testing::MainWindowFixture {
protected:
    // The window with a tune of ten seconds, marked from 1 to 9 seconds.
    std::unique_ptr<CCopyDownDlg> StartMarked()
    {
        // 441000 frames make ten seconds at 44100 frames a second.
        tune_ = testing::WriteTune(dir_, "tune.wav", 441000);
        auto window = Start();
        Activate(window.get());
        prompt_.answer = OpenFileChoice{tune_, 1};
        Type(window.get(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(window->TuneLoaded()) << "Ctrl+O is Load Wav";
        // On the 880-column tune picture one column is 1/88 s, so columns 88 and 792 mark 1 s and
        // 9 s.
        Drag(window->TunePictureHost(), 88, 792);
        return window;
    }

    // The window active for the application, whose keys the shortcuts then take.
    static void Activate(QWidget* window)
    {
        window->show();
        window->activateWindow();
        // Keyboard shortcuts only reach the active window, so the helper waits up to five seconds
        // for the application to report this window as active.
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
    }
    static void Type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window, key, modifiers);
    }

    // The columns of a picture's shown image painted in the play line's colour.
    static std::vector<int> PlayLineColumns(COffScreenPicture* host)
    {
        const QImage& shown = host->Shown();
        const QRgb line = ColourFromBgr(CWavePicture::kPlayLineColour).rgb();
        std::vector<int> columns;
        for (int x = 0; x < shown.width(); ++x) {
            bool whole = true;
            // A column counts only when every pixel in it has the play line's colour, so a few
            // pixels of that colour in part of a column are not taken for the line.
            for (int y = 0; y < shown.height() && whole; ++y) whole = shown.pixel(x, y) == line;
            if (whole) columns.push_back(x);
        }
        return columns;
    }

    std::string tune_;
};

TEST_F(CCopyDownDlgListenTest, TheMainWindowsKeysPlayChangeTheListeningAndShowTheStart)
{
    auto window = StartMarked();
    std::vector<ListeningSettings> told;
    // The hook records every listening change so the test can check what it was told and how
    // often.
    window->SetListeningHook([&told](const ListeningSettings& listening) { told.push_back(listening); });

    Type(window.get(), Qt::Key_Space);
    EXPECT_TRUE(window->IsPlaying()) << "Space plays the mark";
    Type(window.get(), Qt::Key_Space);
    EXPECT_FALSE(window->IsPlaying()) << "and stops it";

    Type(window.get(), Qt::Key_L);
    EXPECT_TRUE(window->Listening().loop);
    Type(window.get(), Qt::Key_BracketRight);
    Type(window.get(), Qt::Key_BracketRight);
    // Two steps of 0.05 take the speed from 1.0 to 1.1, and the setup's play speed follows.
    EXPECT_DOUBLE_EQ(window->Listening().speed, 1.1);
    EXPECT_DOUBLE_EQ(window->Setup().playSpeed, 1.1) << "setup.ini's speed follows";
    // Twenty steps down would reach 0.1, but the speed stops at 0.25.
    for (int i = 0; i < 20; ++i) Type(window.get(), Qt::Key_BracketLeft);
    EXPECT_DOUBLE_EQ(window->Listening().speed, 0.25);
    Type(window.get(), Qt::Key_BracketRight, Qt::ShiftModifier);
    // Both key codes raise the transpose by one semitone, taking it from 0 to 2.
    Type(window.get(), Qt::Key_BraceRight, Qt::ShiftModifier);  // the same key on a keyboard that gives braces
    EXPECT_EQ(window->Listening().transposeSemitones, 2);
    Type(window.get(), Qt::Key_BracketLeft, Qt::ShiftModifier);
    EXPECT_EQ(window->Listening().transposeSemitones, 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), window->Listening()) << "the hook hears every change";
    const std::size_t changes = told.size();
    // The speed is already at 0.25, so these steps change nothing and the hook is not called
    // again.
    for (int i = 0; i < 3; ++i) Type(window.get(), Qt::Key_BracketLeft);
    EXPECT_EQ(told.size(), changes) << "a step past the end changes nothing and tells nothing";

    // Enter and Escape still do nothing; Home shows the tune's start.
    window->ZoomBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // Zooming in fully and moving to the end puts the view away from the start, so Home has
    // something to undo.
    window->PositionBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_GT(window->Pictures().ViewStart(kTuneSlot), 0u);
    Type(window.get(), Qt::Key_Escape);
    Type(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    Type(window.get(), Qt::Key_Home);
    EXPECT_EQ(window->Pictures().ViewStart(kTuneSlot), 0u);
    EXPECT_EQ(window->PositionBar()->value(), 0);

    EXPECT_TRUE(window->ButtonHost(2)->toolTip().contains("Space"));
    EXPECT_TRUE(window->ButtonHost(1)->toolTip().contains("Ctrl+O"));
    EXPECT_TRUE(window->ButtonHost(24)->toolTip().contains("Shift+["));
    EXPECT_TRUE(window->PositionBar()->toolTip().contains("Home"));
}

TEST_F(CCopyDownDlgListenTest, ThePanelsPlayTheirOwnStretchAndMoveTheSelectionByABeat)
{
    auto window = StartMarked();
    Click(window->ButtonHost(4));  // Copy Down
    CAreaDlg& panel = window->AreaPanel();
    Activate(&panel);
    Drag(panel.PictureHost(), 100, 300);
    const StretchSelection before = panel.Selection();

    // Ctrl+Right moves both ends of the selection by 22050 frames, half a second at 44100 Hz.
    Type(&panel, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(panel.Selection().start, before.start + 22050) << "a quarter at the default tempo";
    EXPECT_EQ(panel.Selection().end, before.end + 22050);
    ASSERT_EQ(window->Pictures().FindArea(CAreaDlg::kPictureSlot, panel.Selection().start, panel.Selection().end), 0)
        << "the picture shows the moved selection";
    Type(&panel, Qt::Key_Left, Qt::ControlModifier);
    Type(&panel, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(panel.Selection().start, before.start - 22050);

    Type(&panel, Qt::Key_Space);
    ASSERT_TRUE(window->IsPlaying());
    EXPECT_EQ(window->ButtonCaption(8), "  Stop") << "Space plays the panel's selection";
    Type(&panel, Qt::Key_Space);
    EXPECT_FALSE(window->IsPlaying());
    Type(&panel, Qt::Key_L);
    EXPECT_TRUE(window->Listening().loop) << "the listening keys work in every window";

    Click(window->ButtonHost(10));  // Analyze
    CAnalyzeDlg& analyze = window->AnalyzeDialog();
    Activate(&analyze);
    Drag(analyze.PictureHost(), 250, 400);
    const StretchSelection piece = analyze.Selection();
    Type(&analyze, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(analyze.Selection().start, piece.start - 22050);
    const int cursor = analyze.Grid().Cursor();
    // Right without Ctrl moves the staff cursor and leaves the selection where Ctrl+Left put it.
    Type(&analyze, Qt::Key_Right);
    EXPECT_GT(analyze.Grid().Cursor(), cursor) << "Right alone still moves the staff's cursor";
    EXPECT_EQ(analyze.Selection().start, piece.start - 22050);
    Type(&analyze, Qt::Key_BracketRight);
    // One speed step up from the default 1.0 gives 1.05.
    EXPECT_DOUBLE_EQ(window->Setup().playSpeed, 1.05);
}

TEST_F(CCopyDownDlgListenTest, TheListeningComesBackWithItsTuneAndANewTuneStartsFromTheDefaults)
{
    ListeningSettings kept;
    {
        auto window = StartMarked();
        Type(window.get(), Qt::Key_L);
        Type(window.get(), Qt::Key_BracketLeft);
        Type(window.get(), Qt::Key_BracketRight, Qt::ShiftModifier);
        kept = window->Listening();
        window->CloseSavingWork(false);
    }
    auto window = Start();
    ASSERT_TRUE(window->TuneLoaded());
    // The work closed above is read back at start-up, the tune and its listening together.
    EXPECT_EQ(window->Listening(), kept) << "the last tune comes back with its listening";

    const std::string other = testing::WriteTune(dir_, "other.wav", 22050);
    LoadThroughThePrompt(*window, other);
    // A tune loaded for the first time gets the default listening and a play speed of 1.0.
    EXPECT_EQ(window->Listening(), ListeningSettings{});
    EXPECT_EQ(window->Setup().playSpeed, 1.0);
    LoadThroughThePrompt(*window, tune_);
    EXPECT_EQ(window->Listening(), kept) << "loading the tune again brings them back";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CCopyDownDlgListenTest, ThePlayLineFollowsTheFrameHeardOnEveryPictureThatShowsItWhileItPlays)
{
    auto window = StartMarked();
    Click(window->ButtonHost(4));  // Copy Down: the panel shows frames 44100..396900
    ASSERT_EQ(window->AreaPanel().Stretch().dataStart, 44100u);
    // The heard frame comes from this variable, so the test moves or hides the play line by
    // changing it; 220500 is the fifth second, the middle of the ten-second tune.
    std::optional<std::uint32_t> heard = 220500;
    window->SetHeardFrameSource([&heard] { return heard; });
    EXPECT_FALSE(window->FollowsPlaying());
    EXPECT_TRUE(PlayLineColumns(window->TunePictureHost()).empty());

    Click(window->ButtonHost(2));  // Play
    ASSERT_TRUE(window->IsPlaying());
    EXPECT_TRUE(window->FollowsPlaying());
    // 220500 of 441000 frames is half way, which is column 440 of 880.
    EXPECT_EQ(PlayLineColumns(window->TunePictureHost()), std::vector<int>{440}) << "the middle of 880 columns";
    const int panelWidth = window->AreaPanel().PictureHost()->width();
    EXPECT_EQ(PlayLineColumns(window->AreaPanel().PictureHost()),
              std::vector<int>{static_cast<int>((220500 - 44100) * std::int64_t{panelWidth} / 352800)});

    // Nine seconds is column 792, and the line only moves when the timer redraws it, hence the
    // wait.
    heard = 44100 * 9;
    ASSERT_TRUE(QTest::qWaitFor([&] { return PlayLineColumns(window->TunePictureHost()) == std::vector<int>{792}; }, 5000))
        << "the timer moves it";
    // With no heard frame the line disappears while playing goes on.
    heard = std::nullopt;
    ASSERT_TRUE(QTest::qWaitFor([&] { return PlayLineColumns(window->TunePictureHost()).empty(); }, 5000));

    heard = 220500;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PlayLineColumns(window->TunePictureHost()).empty(); }, 5000));
    Click(window->ButtonHost(2));  // Stop
    EXPECT_FALSE(window->IsPlaying());
    // After Stop the pictures stop following, and neither picture keeps a play line.
    EXPECT_FALSE(window->FollowsPlaying()) << "nothing is redrawn while nothing plays";
    EXPECT_TRUE(PlayLineColumns(window->TunePictureHost()).empty());
    EXPECT_TRUE(PlayLineColumns(window->AreaPanel().PictureHost()).empty());
}

TEST_F(CCopyDownDlgListenTest, TheMarksTimesShowUnderTheTunesPicture)
{
    auto window = StartMarked();
    // The mark of 1 s to 9 s reads as its start, its end and its length of 8 seconds.
    EXPECT_EQ(window->MarkTimes()->text(), "0:01.0 – 0:09.0, 8.0 s");
    Drag(window->TunePictureHost(), 440, 132);
    // A drag from right to left must still give the text that MarkTimeText makes from the
    // resulting mark at 44100 Hz.
    EXPECT_EQ(window->MarkTimes()->text(), QString::fromStdString(MarkTimeText(window->Mark().start, window->Mark().end, 44100)));
    EXPECT_GE(window->MarkTimes()->width(), window->MarkTimes()->sizeHint().width()) << "the text is not cut";
}

TEST_F(CCopyDownDlgListenTest, TheWaveformFollowsTheLocationThumbWhileItIsDragged)
{
    auto window = StartMarked();
    window->ZoomBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QScrollBar* location = window->PositionBar();
    ASSERT_GT(location->maximum(), 1000);
    // With the slider held down, each position change is part of a drag; the view must follow
    // every position before release and keep the last one after it.
    location->setSliderDown(true);
    location->setSliderPosition(location->maximum() / 2);
    // The scroll position equals the view start in frames.
    EXPECT_EQ(window->Pictures().ViewStart(kTuneSlot), static_cast<std::uint32_t>(location->maximum() / 2))
        << "before the thumb is let go";
    location->setSliderPosition(location->maximum() / 4);
    EXPECT_EQ(window->Pictures().ViewStart(kTuneSlot), static_cast<std::uint32_t>(location->maximum() / 4));
    location->setSliderDown(false);
    EXPECT_EQ(window->Pictures().ViewStart(kTuneSlot), static_cast<std::uint32_t>(location->maximum() / 4));
}

}  // namespace
}  // namespace harkwell
