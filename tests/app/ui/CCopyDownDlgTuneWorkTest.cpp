// A tune's work comes back whole: the pieces analysed in each copied-down
// stretch with that stretch, names that Shift-JIS cannot hold, the
// instrument, and a tune whose path setup.ini cannot hold.
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "app/AreaFile.h"
#include "app/ui/CCopyDownDlg.h"
#include "areas/ui/CAreaDlg.h"
#include "audio/ui/CWavePicture.h"

#include "app/MainWindowLayout.h"
#include "app/ui/MainWindowFixture.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace harkwell {
namespace {

using testing::Click;
using testing::Drag;
using testing::WriteTune;

// Fixture with steps shared by these tests: copying down a stretch, analysing a piece, writing a
// note by double-clicking a key, and reading the panel's areas or the first note written.
class CCopyDownDlgTuneWorkTest : public testing::MainWindowFixture {
protected:
    // Marks the stretch between two pixels of the tune's picture and copies it down.
    static void CopyDown(CCopyDownDlg& window, int from, int to)
    {
        Drag(window.TunePictureHost(), from, to);
        Click(window.ButtonHost(4));
    }
    // Selects the piece between two pixels of the area panel and analyses it.
    static void Analyze(CCopyDownDlg& window, int from, int to)
    {
        Drag(window.AreaPanel().PictureHost(), from, to);
        Click(window.ButtonHost(10));
    }
    static void DoubleClickKey(CCopyDownDlg& window, int note)
    {
        CKeyboardPicture& keyboard = window.AnalyzeDialog().Keyboard();
        const KeyboardLayout& layout = keyboard.Layout();
        // Keys are indexed from the keyboard's lowest note, and at() throws for a note outside the
        // layout.
        const auto& key = layout.Keys().at(static_cast<std::size_t>(note - layout.Lowest()));
        // Double-clicks at the key's horizontal middle, 3 pixels above its bottom edge.
        QTest::mouseDClick(keyboard.Host(), Qt::LeftButton, {}, {(key.left + key.right) / 2, key.bottom - 3});
    }
    static std::vector<WaveformArea> PanelAreas(CCopyDownDlg& window)
    {
        const WaveformAreas* areas = window.Pictures().Areas(CAreaDlg::kPictureSlot);
        return {areas->begin(), areas->end()};
    }
    // The first entry at grid position 0, which is where the double-clicked key writes its note.
    static int FirstEntry(CCopyDownDlg& window) { return window.AnalyzeDialog().Grid().At(0).entries[0]; }
};

TEST_F(CCopyDownDlgTuneWorkTest, EachCopiedDownStretchShowsOnlyItsOwnPiecesAndBarsInThisRunAndTheNext)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 441000);
    std::vector<WaveformArea> piecesOfFirst;
    {
        auto window = Start();
        LoadThroughThePrompt(*window, tune);
        CopyDown(*window, 100, 400);
        Analyze(*window, 100, 400);
        // Writes note 64 into the first stretch's piece; note 67 goes into the second stretch's
        // piece later.
        DoubleClickKey(*window, 64);
        piecesOfFirst = PanelAreas(*window);
        ASSERT_EQ(piecesOfFirst.size(), 1u);

        CopyDown(*window, 500, 800);
        EXPECT_TRUE(PanelAreas(*window).empty()) << "the first stretch's piece is not drawn on the second";
        Analyze(*window, 200, 600);
        DoubleClickKey(*window, 67);
        ASSERT_EQ(PanelAreas(*window).size(), 1u);

        // Going back to the first stretch brings back its own piece, now in kDoneColour.
        CopyDown(*window, 100, 400);
        ASSERT_EQ(PanelAreas(*window).size(), 1u);
        EXPECT_EQ(PanelAreas(*window)[0].start, piecesOfFirst[0].start);
        EXPECT_EQ(PanelAreas(*window)[0].colour, kDoneColour);
        Click(window->ButtonHost(0));
        // Waits for up to 500 ms for the window to hide after Close.
        for (int i = 0; i < 50 && window->isVisible(); ++i) QTest::qWait(10);
    }
    // line.dat holds the panel's list as shown: the first stretch's piece, in its specified records.
    testing::RecordingMessageSink sink;
    const AreaFileRead file = ReadAreaFile(sink, dir_.File("line.dat"));
    EXPECT_EQ(file.read, ReadExtent::Whole);
    EXPECT_EQ(file.lists[1].size(), 1u);

    // After the restart the panel shows the first stretch's piece, the one that was shown at
    // close.
    auto window = Start();
    ASSERT_TRUE(window->TuneLoaded());
    EXPECT_EQ(PanelAreas(*window).size(), 1u);
    CopyDown(*window, 500, 800);
    ASSERT_EQ(PanelAreas(*window).size(), 1u) << "the second stretch's piece came back with it";
    Analyze(*window, 200, 600);
    // Each piece keeps its own note: 67 for the second stretch and 64 for the first.
    EXPECT_EQ(FirstEntry(*window), 67);
    CopyDown(*window, 100, 400);
    ASSERT_EQ(PanelAreas(*window).size(), 1u);
    EXPECT_EQ(PanelAreas(*window)[0].start, piecesOfFirst[0].start);
    Analyze(*window, 100, 400);
    EXPECT_EQ(FirstEntry(*window), 64);
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CCopyDownDlgTuneWorkTest, ANameShiftJisCannotHoldComesBackWholeWhileLineDatKeepsItsForm)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 441000);
    {
        auto window = Start();
        LoadThroughThePrompt(*window, tune);
        CopyDown(*window, 100, 400);
        // Renames the copied-down area in the tune's list, and then the analysed piece in the
        // panel's list, with names using characters outside Shift-JIS.
        window->Pictures().RenameArea(kTuneSlot, 0, "Café – ü", 0x9FDF9F);
        Analyze(*window, 100, 400);
        window->Pictures().RenameArea(CAreaDlg::kPictureSlot, 0, "Stück ½", 0x9FDF9F);
    }
    testing::RecordingMessageSink sink;
    const AreaFileRead file = ReadAreaFile(sink, dir_.File("line.dat"));
    ASSERT_EQ(file.lists[0].size(), 1u);
    // In line.dat, each character that Shift-JIS cannot encode is written as "?".
    EXPECT_EQ(file.lists[0][0].name, "Caf? ? ?");

    // Returns both names, or an empty string for a list that does not hold exactly one area.
    const auto namesAfter = [this](CCopyDownDlg& window) {
        return std::pair{window.Pictures().Areas(kTuneSlot)->size() == 1 ? (*window.Pictures().Areas(kTuneSlot))[0].name : "",
                         PanelAreas(window).size() == 1 ? PanelAreas(window)[0].name : ""};
    };
    auto window = Start();
    EXPECT_EQ(namesAfter(*window), (std::pair<std::string, std::string>{"Café – ü", "Stück ½"})) << "after a restart";

    // And after another tune was opened.
    LoadThroughThePrompt(*window, WriteTune(dir_, "other.wav", 220500));
    LoadThroughThePrompt(*window, tune);
    CopyDown(*window, 100, 400);
    EXPECT_EQ(namesAfter(*window), (std::pair<std::string, std::string>{"Café – ü", "Stück ½"})) << "reopened";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CCopyDownDlgTuneWorkTest, TheInstrumentListFollowsTheTunesInstrumentAndTheScorePlaysIt)
{
    const std::string first = WriteTune(dir_, "first.wav", 441000);
    auto window = Start();
    LoadThroughThePrompt(*window, first);
    QComboBox* instruments = window->AnalyzeDialog().InstrumentList();
    // Choosing an entry in the list stores its index as the tune's instrument.
    instruments->setCurrentIndex(40);
    ASSERT_EQ(window->Setup().instrument, 40);

    LoadThroughThePrompt(*window, WriteTune(dir_, "second.wav", 220500));
    // A tune with no saved instrument gets entry 0, and reopening the first tune restores 40.
    EXPECT_EQ(instruments->currentIndex(), 0) << "a new tune takes the default";
    LoadThroughThePrompt(*window, first);
    EXPECT_EQ(instruments->currentIndex(), 40);
    EXPECT_EQ(window->Setup().instrument, 40);

    CopyDown(*window, 100, 400);
    Analyze(*window, 100, 400);
    DoubleClickKey(*window, 64);
    // Clears earlier MIDI traffic so the search below sees only what Play Score sends.
    midiOut_.ClearMessages();
    Click(window->ButtonHost(22));  // Play Score
    // Advances the fake timers by 100 ms so that the score's first events are sent.
    timers_.AdvanceBy(100);
    const auto shorts = midiOut_.Shorts();
    // Looks for the program change status 0xC0 with program 40 among the recorded short messages.
    EXPECT_NE(std::find(shorts.begin(), shorts.end(), std::vector<std::uint8_t>{0xC0, 40, 0}), shorts.end());
    Click(window->ButtonHost(22));
    for (int i = 0; i < 100 && window->IsScorePlaying(); ++i) QCoreApplication::processEvents();
}

TEST_F(CCopyDownDlgTuneWorkTest, ATuneWhosePathSetupIniCannotHoldComesBackAtStartUp)
{
    // Japanese folder names: three bytes a character in UTF-8.
    std::filesystem::path folder = dir_.Path();
    // Four nested folders whose 21-character names take 63 bytes each in UTF-8, which together
    // with the separators pushes the path past 260 bytes.
    for (int i = 0; i < 4; ++i) folder /= "楽曲のフォルダ名前楽曲のフォルダ名前楽曲の";
    std::filesystem::create_directories(folder);
    const std::string tune = (folder / "曲.wav").string();
    ASSERT_GE(tune.size(), 260u);
    std::filesystem::copy_file(WriteTune(dir_, "short.wav", 441000), tune);
    {
        auto window = Start();
        LoadThroughThePrompt(*window, tune);
        ASSERT_TRUE(window->TuneLoaded());
        // setup.ini keeps an empty path rather than a cut one, yet the next start still loads the
        // tune along with its areas.
        EXPECT_EQ(window->Setup().tunePath, "") << "setup.ini keeps no cut path";
        CopyDown(*window, 100, 400);
    }
    auto window = Start();
    EXPECT_TRUE(window->TuneLoaded());
    EXPECT_EQ(window->TuneFrames(), 441000u);
    EXPECT_EQ(window->Pictures().Areas(kTuneSlot)->size(), 1u) << "with its areas";

    // A later tune of a short path is the one that comes back after it.
    const std::string shortTune = WriteTune(dir_, "later.wav", 220500);
    // Once a tune with a short path is loaded, that tune is the one that comes back at the next
    // start.
    LoadThroughThePrompt(*window, shortTune);
    window.reset();
    window = Start();
    EXPECT_EQ(window->TuneFrames(), 220500u);
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
