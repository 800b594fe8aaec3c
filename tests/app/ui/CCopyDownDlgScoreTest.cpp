// The score window from the main window: a click on a bar opens it in the
// analyze dialog, Export... writes files that their readers take, and Input
// Score opens the exported score in a score editor.
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "score/ui/CLongStaffPicture.h"
#include "app/CommandTable.h"
#include "app/ui/CCopyDownDlg.h"
#include "transcription/TranscriptionFile.h"
#include "transcription/ui/CScorePicture.h"
#include "transcription/ui/CScoreWindow.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/ExportReaders.h"
#include "fakes/MouseActions.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::Click;
using testing::WriteTune;

// Four quarters of 22050 frames each; at 44100 Hz a bar lasts two seconds, and five bars make the
// ten-second test tune.
constexpr std::uint32_t kBar = 88200;  // 4/4 with a quarter of 22 050 frames

// StartWithWrittenTune saves a work file for the tune before the window starts, so loading the
// tune must find that file and show the third bar's notes.
class CCopyDownDlgScoreTest : public testing::MainWindowFixture {
protected:
    // A tune of five bars whose third bar was written before.
    std::unique_ptr<CCopyDownDlg> StartWithWrittenTune()
    {
        tune_ = WriteTune(dir_, "tune.wav", 5 * kBar);
        // The work file is named and matched by the tune's content key, so the key is computed
        // from the file just written.
        const auto key = TuneContentKey(tune_);
        EXPECT_TRUE(key);
        Transcription work;
        work.tunePath = tune_;
        work.contentKey = *key;
        work.sampleRate = 44100;
        work.frames = 5 * kBar;
        work.instrument = 40;
        work.separators = {{0, 0, 1, 22050, {}}};
        // One written bar starting at frame 176400, the third bar: note 64 with a length of four
        // positions at position 0, and a chord of 67 and 71 at position 4.
        work.bars = {{2 * kBar, {{0, 4, {64}, {}}, {4, 4, {67, 71}, {}}}, {}}};
        fs::create_directories(WorkFolder(dir_.Path().string()));
        // The work folder must exist before the file is written into it.
        EXPECT_TRUE(WriteWorkFile(WorkFolder(dir_.Path().string()) + "/" + WorkFileName(tune_, *key), work, messages_));
        auto window = Start();
        LoadThroughThePrompt(*window, tune_);
        EXPECT_TRUE(window->TuneLoaded());
        return window;
    }

    CScoreWindow& OpenScore(CCopyDownDlg& window)
    {
        Click(window.ScoreButtonHost(false));
        EXPECT_NE(window.ScoreWindow(), nullptr);
        EXPECT_TRUE(window.ScoreWindow()->isVisible());
        return *window.ScoreWindow();
    }

    std::string tune_;
};

TEST_F(CCopyDownDlgScoreTest, AClickOnABarOpensTheAnalyzeDialogOnItsStretchWithItsNotes)
{
    auto window = StartWithWrittenTune();
    CScoreWindow& score = OpenScore(*window);
    CScorePicture& picture = score.Picture();
    ASSERT_EQ(picture.Layout()->Bars().size(), 5u);
    const PlacedBar& third = picture.Layout()->Bars()[2];
    EXPECT_TRUE(third.written);
    // The click point is half way across the bar and 40 pixels below its system's staff top, and
    // it is scrolled into view before the click.
    const QPoint at(static_cast<int>(third.left + third.width / 2),
                    picture.Layout()->Systems()[third.system].staffTop + 40);
    score.Scroller()->ensureVisible(at.x(), at.y());
    QTest::mouseClick(&picture, Qt::LeftButton, {}, at);

    CAnalyzeDlg& analyze = window->AnalyzeDialog();
    EXPECT_TRUE(analyze.isVisible());
    // Bar index 2 covers frames 176400 to 264600, so the analyze stretch and the main window's
    // mark both move to it.
    EXPECT_EQ(analyze.Stretch().dataStart, 2 * kBar);
    EXPECT_EQ(analyze.Stretch().dataLength, kBar);
    EXPECT_EQ(window->Mark().start, 2 * kBar);
    EXPECT_EQ(window->Mark().end, 3 * kBar);
    const ScoreGrid& grid = analyze.Grid();
    EXPECT_EQ(grid.At(0).entries[0], 64);
    EXPECT_EQ(grid.LengthAt(0), 4);
    EXPECT_EQ(grid.At(4).count, 2);
    EXPECT_EQ(grid.At(4).entries[0], 67);
    // Position 8, past the two written notes, is empty and reads as a rest.
    EXPECT_EQ(grid.At(8).entries[0], ScoreGrid::kRest);
    EXPECT_EQ(picture.Chosen(), 2u);
    EXPECT_TRUE(messages_.messages.empty());

    // A note written there shows on the page at once.
    const double left = analyze.Staff().Layout(0).XOrigin();
    // The staff is split evenly into kPositions steps after its origin, so a click 12.5 steps in
    // lands in the middle of position 12.
    const double step = (analyze.Staff().Layout(0).Width() - left) / ScoreGrid::kPositions;
    analyze.OnStaffClick(static_cast<int>(left + 12.5 * step));
    const KeyboardLayout& keys = analyze.Keyboard().Layout();
    const auto& key = keys.Keys().at(static_cast<std::size_t>(72 - keys.Lowest()));
    QTest::mouseDClick(analyze.Keyboard().Host(), Qt::LeftButton, {}, {(key.left + key.right) / 2, key.bottom - 3});
    // The page's work shows the dialog's change at once: the bar now holds three notes, the chord
    // counting as one, with the new note last at position 12.
    ASSERT_EQ(picture.Work().bars.size(), 1u);
    EXPECT_EQ(picture.Work().bars[0].notes.size(), 3u);
    EXPECT_EQ(picture.Work().bars[0].notes.back().pos, 12);
}

TEST_F(CCopyDownDlgScoreTest, ExportWritesWhatMuseScoreAndMidoRead)
{
    auto window = StartWithWrittenTune();
    CScoreWindow& score = OpenScore(*window);
    const std::string xml = dir_.File("out.musicxml"), midi = dir_.File("out.mid");
    prompt_.saveAnswer = xml;
    // Each Export asks for a path, and the extension chosen, .musicxml or .mid, decides what is
    // written.
    Click(score.ButtonHost(CScoreWindow::kExport));
    prompt_.saveAnswer = midi;
    Click(score.ButtonHost(CScoreWindow::kExport));
    ASSERT_TRUE(messages_.messages.empty()) << messages_.messages[0].text;
    ASSERT_EQ(prompt_.saveRequests.size(), 2u);
    EXPECT_EQ(prompt_.saveRequests[0].filters.size(), 2u);

    // Both exports are then read by outside programs through test helpers, which report whether
    // each file was read and what was found in it.
    const auto [imported, said] = testing::MuseScoreConverts(dir_, xml, dir_.File("theirs.mid"));
    EXPECT_TRUE(imported) << said;
    const auto [read, notes] = testing::MidoNotes(dir_, midi);
    EXPECT_TRUE(read) << notes;
    // The third bar begins at the fourth second: a quarter of half a second.
    EXPECT_EQ(notes, "type 1 tracks 2\n64 4.000\n67 4.500\n71 4.500\n");
}

TEST_F(CCopyDownDlgScoreTest, AnExportThatFailsSaysSoAndLeavesTheOldFile)
{
    auto window = StartWithWrittenTune();
    CScoreWindow& score = OpenScore(*window);
    struct Case {
        std::string path;
        const char* said;
    };
    // A folder where the file would go: the rename over it fails.
    fs::create_directories(dir_.Path() / "out" / "taken.mid");
    testing::WriteBytes(dir_.File("out/taken.mid/inside"), {'o', 'l', 'd'});
    // Three failures: a missing folder, a path taken by a folder, and an extension that is neither
    // .musicxml nor .mid; each must give exactly one message.
    for (const Case& c : {Case{dir_.File("missing/out.mid"), "missing/out.mid:\nGENE01000007 Cant open file!"},
                          Case{dir_.File("out/taken.mid"), "out/taken.mid:\n"},
                          Case{dir_.File("kept.txt"), "must end in .musicxml or .mid"}}) {
        messages_.messages.clear();
        prompt_.saveAnswer = c.path;
        Click(score.ButtonHost(CScoreWindow::kExport));
        ASSERT_EQ(messages_.messages.size(), 1u) << c.path;
        EXPECT_NE(messages_.messages[0].text.find(c.said), std::string::npos) << messages_.messages[0].text;
    }
    EXPECT_EQ(testing::ReadBytes(dir_.File("out/taken.mid/inside")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // After the failed export into it, the out folder holds only taken.mid.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path() / "out"), {}), 1) << "no temporary is left";
    EXPECT_FALSE(fs::exists(dir_.File("kept.txt")));
}

TEST_F(CCopyDownDlgScoreTest, InputScoreOpensTheExportedScoreInMuseScore)
{
    // A script on the search path stands as the score editor, and Input Score should hand it the
    // exported score.
    fs::create_directories(dir_.Path() / "bin");
    const fs::path mscore = dir_.Path() / "bin" / "mscore3";
    testing::WriteBytes(mscore.string(), {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    fs::permissions(mscore, fs::perms::owner_all);
    shell_.searchPath = (dir_.Path() / "bin").string();
    // No opt folder is created, so the programs folder holds nothing.
    shell_.programsFolder = (dir_.Path() / "opt").string();
    auto window = StartWithWrittenTune();
    Click(window->ButtonHost(command::kInputScore));
    ASSERT_EQ(shell_.programs, std::vector<std::string>{mscore.string()});
    ASSERT_EQ(shell_.arguments[0].size(), 1u);
    const std::string exported = shell_.arguments[0][0];
    // The score is exported into the work folder as .musicxml, and that file is the editor's only
    // argument.
    EXPECT_EQ(fs::path(exported).parent_path(), fs::path(WorkFolder(dir_.Path().string())));
    EXPECT_EQ(fs::path(exported).extension(), ".musicxml");
    const auto [imported, said] = testing::MuseScoreConverts(dir_, exported, dir_.File("theirs.mid"));
    EXPECT_TRUE(imported) << said;
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell

namespace harkwell {
namespace {

TEST_F(CCopyDownDlgScoreTest, PlayScoreAndSyncPlayStartAtTheChosenBarAndAPressStopsThem)
{
    auto window = StartWithWrittenTune();
    CScoreWindow& score = OpenScore(*window);
    // Choosing bar 2, the third bar, makes playback start there instead of at the first bar.
    score.Picture().Choose(2);
    Click(score.ButtonHost(CScoreWindow::kPlayScore));
    EXPECT_TRUE(window->IsScorePlaying());
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(score.ButtonCaption(CScoreWindow::kPlayScore), QStringLiteral("  Stop"));
    // The test's timers advance by 100 ms so that the first MIDI events are sent.
    timers_.AdvanceBy(100);
    // The chosen bar's first note sounds first: the score starts there.
    std::vector<int> started;
    for (const auto& message : midiOut_.Messages())
        if (!message.isLong && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0) started.push_back(message.bytes[1]);
    ASSERT_FALSE(started.empty());
    // The third bar's first note, 64, comes before any other.
    EXPECT_EQ(started.front(), 64);
    Click(score.ButtonHost(CScoreWindow::kPlayScore));
    EXPECT_FALSE(window->IsScorePlaying());
    EXPECT_EQ(score.ButtonCaption(CScoreWindow::kPlayScore), QStringLiteral("Play Score"));

    // Sync Play runs the tune and the score together and takes the Stop caption itself, while Play
    // Score keeps its own caption.
    Click(score.ButtonHost(CScoreWindow::kSyncPlay));
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_TRUE(window->IsScorePlaying());
    EXPECT_EQ(score.ButtonCaption(CScoreWindow::kSyncPlay), QStringLiteral("  Stop"));
    EXPECT_EQ(score.ButtonCaption(CScoreWindow::kPlayScore), QStringLiteral("Play Score"));
    Click(score.ButtonHost(CScoreWindow::kSyncPlay));
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_FALSE(window->IsScorePlaying());
    EXPECT_EQ(score.ButtonCaption(CScoreWindow::kSyncPlay), QStringLiteral("Sync Play"));
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
