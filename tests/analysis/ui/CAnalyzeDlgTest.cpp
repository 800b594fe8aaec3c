/*
 * These tests check the analyze dialog's keyboard colouring on its own, then drive the analyze
 * commands through the main CCopyDownDlg window built on fake services. The fixture's helper
 * writes a WAV of C4 then A4, opens it, and selects and copies down a stretch. It then opens
 * Analyze and selects a piece that lies in the A4 half. Tests press window buttons by index and
 * read the key colours, the modal frequency list and the settings dialog through AnswerNextModal.
 * Each test gets a fresh temp directory, and harkwell.ini is read from there, so the file holds
 * only that test's changes.
 */
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CAnalyzeSettingDlg.h"
#include "analysis/ui/CFrequencyListDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "app/ui/CCopyDownDlg.h"
#include "audio/AudioFileDecoder.h"
#include "areas/ui/CAreaDlg.h"
#include "widgets/ui/COffScreenPicture.h"

#include "fakes/FakeMidiRenderer.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/ManualTimerService.h"
#include "fakes/RecordingMidiPort.h"
#include "fakes/MouseActions.h"
#include "fakes/ModalWatcher.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingShell.h"
#include "fakes/ScriptedFilePrompt.h"
#include "fakes/SimulatedCdDrive.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace harkwell {
namespace {

using testing::Click;
using testing::Drag;

using testing::RecordingMessageSink;

// Returns the packed colour of a note's key, indexing from the layout's lowest note; .at throws if
// the note is off the keyboard.
std::uint32_t KeyColour(CAnalyzeDlg& dialog, int note)
{
    const KeyboardLayout& layout = dialog.Keyboard().Layout();
    return layout.Keys().at(static_cast<std::size_t>(note - layout.Lowest())).colour;
}

TEST(CAnalyzeDlg, ColoursKeysByStrengthModulo256)
{
    RecordingMessageSink messages;
    CAnalyzeDlg dialog(nullptr, [] { return false; }, messages);
    // The keyboard starts at 60..96, so every case below lies on it.
    EXPECT_EQ(dialog.Keyboard().Host()->geometry(), QRect(10, 180, 380, 60));
    EXPECT_EQ(dialog.Keyboard().Layout().Lowest(), 60);
    EXPECT_EQ(dialog.Keyboard().Layout().Highest(), 96);
    struct Case {
        int note, value;
        std::uint32_t colour;
    };
    // Blue sits in the colour's high byte. On a white key blue falls as strength rises: 100 gives
    // 255 − 100 = 155 = 0x9B, so 0x9BFFFF, and 255 gives 0x00FFFF, which shows as yellow. On a
    // black key blue rises from black: 100 gives 0x640000. Strength is taken modulo 256, so 356
    // colours the same as 100.
    for (const Case& c : {Case{60, 0, 0xFFFFFF}, Case{62, 255, 0x00FFFF}, Case{64, 100, 0x9BFFFF},
                          Case{65, 256 + 100, 0x9BFFFF}, Case{61, 0, 0x000000}, Case{63, 255, 0xFF0000},
                          Case{66, 100, 0x640000}}) {
        dialog.SetKeyStrength(c.note, c.value);
        EXPECT_EQ(KeyColour(dialog, c.note), c.colour) << c.note << " " << c.value;
    }
    EXPECT_EQ(dialog.Keyboard().Host()->Shown().pixelColor(20, 50), QColor(Qt::yellow)) << "key 62 is shown";
    // Notes 59 and 97 lie just outside 60..96; the test only asks that they raise no message.
    dialog.SetKeyStrength(59, 255);
    dialog.SetKeyStrength(97, 255);

    dialog.SetPartRange(36, 72);
    EXPECT_EQ(dialog.Keyboard().Layout().Lowest(), 36);
    EXPECT_EQ(KeyColour(dialog, 62), 0xFFFFFFu) << "a new keyboard starts plain";
    EXPECT_TRUE(messages.messages.empty());
}

// Two seconds of C4, then two of A4, mono.
std::string WriteTwoNotes(const testing::TempDir& dir)
{
    // Four seconds at 44100 frames a second. The tone switches at frame 88200 from 261.63 Hz to
    // 440 Hz, at amplitude 12000, which stays inside the int16 range.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 4 * 44100; ++i) {
        const double frequency = i < 2 * 44100 ? 261.63 : 440.0;
        samples.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * i / 44100.0)));
    }
    const std::string path = dir.File("two.wav");
    // A RIFF file with a PCM format chunk (format 1, 44100 Hz, 16 bits), followed by the samples
    // as the data chunk.
    testing::WriteBytes(path, testing::WavBuilder()
                                  .Riff()
                                  .Format(1, 44100, 16)
                                  .Chunk("data", testing::WavBuilder::Samples16(samples))
                                  .Build());
    return path;
}

class CAnalyzeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every service is a fake, and the temp directory's path is passed in; harkwell.ini is
        // later read from that directory.
        window_ = std::make_unique<CCopyDownDlg>(AppServices{messages_, prompt_, shell_, waveOut_, midiOut_, renderer_, timers_, cdDrive_, decoder_}, dir_.Path().string());
        window_->show();
    }



    // A piece of the A4 half of the tune in the analyze dialog.
    CAnalyzeDlg& AnalyzeTheSecondHalf()
    {
        // The scripted prompt answers the next file dialog with the freshly written two-note WAV.
        prompt_.answer = OpenFileChoice{WriteTwoNotes(dir_), 1};
        Click(window_->ButtonHost(1));
        Drag(window_->TunePictureHost(), 460, 860);
        Click(window_->ButtonHost(4));   // Copy Down
        Drag(window_->AreaPanel().PictureHost(), 100, 700);
        Click(window_->ButtonHost(10));  // Analyze
        CAnalyzeDlg& analyze = window_->AnalyzeDialog();
        // Each Drag marks a range on a picture by pixel positions. This last one selects the piece
        // to analyse, which the first command test checks lies in the A4 half.
        Drag(analyze.PictureHost(), 50, 450);
        return analyze;
    }

    testing::TempDir dir_;
    RecordingMessageSink messages_;
    testing::ScriptedFilePrompt prompt_;
    testing::RecordingShell shell_;
    testing::FakeWaveOutPort waveOut_;
    testing::RecordingMidiDevices midiOut_;
    testing::FakeMidiRenderer renderer_;
    testing::ManualTimerService timers_;
    testing::SimulatedCdDrive cdDrive_{std::nullopt};
    AudioFileDecoder decoder_;
    std::unique_ptr<CCopyDownDlg> window_;
};

TEST_F(CAnalyzeCommandsTest, PartButtonsColourTheKeysOfTheSelectedPiece)
{
    CAnalyzeDlg& analyze = AnalyzeTheSecondHalf();
    // dataStart plus the selection start is the piece's first frame in the file. A4 begins at 2 ×
    // 44100, and at least 8192 frames must be selected.
    ASSERT_GE(analyze.Stretch().dataStart + analyze.Selection().start, 2u * 44100) << "the piece lies in the A4 half";
    ASSERT_GE(analyze.Selection().end - analyze.Selection().start, 8192u);

    Click(window_->ButtonHost(14));  // Mid Part
    EXPECT_EQ(analyze.Keyboard().Layout().Lowest(), 60);
    // A4 at full strength gives 0x00FFFF. C4's blue byte of at least 0xC0 means its strength is at
    // most 255 − 192 = 63.
    EXPECT_EQ(KeyColour(analyze, 69), 0x00FFFFu) << "A4 is the strongest: yellow";
    EXPECT_GE(KeyColour(analyze, 60) >> 16, 0xC0u) << "C4 is not heard: nearly white";
    // The shown image matching the drawn surface means the new colours reached the screen.
    EXPECT_EQ(analyze.Keyboard().Host()->Shown(), analyze.Keyboard().Host()->Surface());

    // Each part button rebuilds the keyboard over its own range. A4 also lies inside 36..72, so it
    // is still the strongest key there.
    Click(window_->ButtonHost(13));  // Low Part
    EXPECT_EQ(analyze.Keyboard().Layout().Lowest(), 36);
    EXPECT_EQ(analyze.Keyboard().Layout().Highest(), 72);
    EXPECT_EQ(KeyColour(analyze, 69), 0x00FFFFu);

    Click(window_->ButtonHost(15));  // High Part
    EXPECT_EQ(analyze.Keyboard().Layout().Lowest(), 84);
    EXPECT_EQ(analyze.Keyboard().Layout().Highest(), 120);
    EXPECT_TRUE(messages_.messages.empty()) << messages_.messages.front().text;
}

TEST_F(CAnalyzeCommandsTest, PowerSpectreListsTheNotesOfThePiece)
{
    AnalyzeTheSecondHalf();
    QStringList lines;
    QString title;
    // AnswerNextModal runs the lambda when the modal list opens. The lambda reads every row and
    // closes the list, so the click below returns.
    testing::AnswerNextModal<CFrequencyListDlg>([&](CFrequencyListDlg* list) {
        title = list->windowTitle();
        for (int row = 0; row < list->List()->count(); ++row) lines << list->List()->item(row)->text();
        Click(list->CloseButtonHost());
    });
    Click(window_->ButtonHost(18));
    EXPECT_EQ(title, QStringLiteral("Frequency List"));
    // There is one line per MIDI note 0..127. A4, the piece's only tone, scores 1000 with ten
    // stars, while C4's score begins with 00.
    ASSERT_EQ(lines.size(), 128);
    EXPECT_EQ(lines[69], QStringLiteral("069 [03 A ] 1000 **********"));
    EXPECT_TRUE(lines[60].startsWith(QStringLiteral("060 [03 C ] 00")));
    EXPECT_TRUE(messages_.messages.empty());
}

// The tone of 440 Hz, in a recording whose A4 is 466 Hz, is that recording's G#4.
TEST_F(CAnalyzeCommandsTest, KeysListAndGuessReadNotesAgainstTheConcertPitchGiven)
{
    CAnalyzeDlg& analyze = AnalyzeTheSecondHalf();
    // With A4 set to 466 Hz, a 440 Hz tone lies a semitone low (466 / 440 ≈ 1.059), on G#4, key
    // 68. The setting also reaches the guess settings.
    analyze.SetConcertPitch(466.0);
    Click(window_->ButtonHost(14));  // Mid Part
    EXPECT_EQ(KeyColour(analyze, 68), 0xFF0000u) << "G#4, a black key, is the strongest: blue";
    EXPECT_GE(KeyColour(analyze, 69) >> 16, 0xC0u) << "A4 is not heard";
    EXPECT_EQ(analyze.GuessSettings().a4Hz, 466.0);

    QStringList lines;
    testing::AnswerNextModal<CFrequencyListDlg>([&](CFrequencyListDlg* list) {
        for (int row = 0; row < list->List()->count(); ++row) lines << list->List()->item(row)->text();
        list->accept();
    });
    Click(window_->ButtonHost(18));  // Power Spectre
    ASSERT_EQ(lines.size(), 128);
    EXPECT_EQ(lines[68], QStringLiteral("068 [03 G#] 1000 **********"));

    // The setting is held to 415..466 Hz; what is no frequency is 440 Hz.
    for (const auto& [given, kept] : {std::pair{500.0, 466.0}, std::pair{400.0, 415.0}, std::pair{std::nan(""), 440.0}}) {
        analyze.SetConcertPitch(given);
        EXPECT_EQ(analyze.ConcertPitchHz(), kept) << given;
    }
    Click(window_->ButtonHost(14));
    EXPECT_EQ(KeyColour(analyze, 69), 0x00FFFFu) << "back at 440 Hz the tone is A4";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CAnalyzeCommandsTest, AnEmptySelectionSaysSoAndListsZeros)
{
    QStringList lines;
    testing::AnswerNextModal<CFrequencyListDlg>([&](CFrequencyListDlg* list) {
        for (int row = 0; row < list->List()->count(); ++row) lines << list->List()->item(row)->text();
        list->accept();
    });
    // Without AnalyzeTheSecondHalf no area is marked. The command says so but still opens the
    // list, with every score 0000 and no stars.
    Click(window_->ButtonHost(18));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Area is not marked at all."});
    ASSERT_EQ(lines.size(), 128);
    EXPECT_EQ(lines[69], QStringLiteral("069 [03 A ] 0000 "));
}

TEST_F(CAnalyzeCommandsTest, AnalyzeSettingKeepsTheHarmonicsOptionUnderTheSettingGuard)
{
    // Harmonics start out included.
    ASSERT_EQ(window_->Setup().includeHarmonics, 1);
    bool wasChecked = false;
    std::vector<std::string> whileOpen;
    testing::AnswerNextModal<CAnalyzeSettingDlg>([&](CAnalyzeSettingDlg* setting) {
        wasChecked = setting->HarmonicsBox()->isChecked();
        EXPECT_EQ(setting->HarmonicsBox()->text(), QStringLiteral("倍音も含めて解析"));
        // Dispatching the same command while the settings dialog is open must only add a message
        // and must not open a second one.
        window_->Dispatch(19);  // a second one is refused
        whileOpen = messages_.Texts();
        setting->HarmonicsBox()->setChecked(false);
        Click(setting->CloseButtonHost());
    });
    Click(window_->ButtonHost(19));
    EXPECT_TRUE(wasChecked);
    EXPECT_EQ(whileOpen, std::vector<std::string>{"Other input dialog is open now."});
    // Closing with the dialog's button stores the unchecked box as 0.
    EXPECT_EQ(window_->Setup().includeHarmonics, 0);

    // Closed without its button, the dialog keeps the option as it was.
    testing::AnswerNextModal<CAnalyzeSettingDlg>([&](CAnalyzeSettingDlg* setting) {
        wasChecked = setting->HarmonicsBox()->isChecked();
        setting->HarmonicsBox()->setChecked(true);
        // reject() closes without the button, so the box just checked is dropped and the option
        // stays 0.
        setting->reject();
    });
    Click(window_->ButtonHost(19));
    EXPECT_FALSE(wasChecked);
    EXPECT_EQ(window_->Setup().includeHarmonics, 0);
}

// The box is off at first, so that double-clicks build chords; turned on,
// it is kept in harkwell.ini and the cursor moves on after each note.
TEST_F(CAnalyzeCommandsTest, MoveOnAfterEachNoteIsKeptAndReachesTheAnalyzeDialog)
{
    // The analyze dialog exists before any analysis has run, and move-on starts off.
    CAnalyzeDlg& analyze = window_->AnalyzeDialog();
    EXPECT_FALSE(analyze.MoveOn());
    bool wasChecked = true;
    QString text;
    testing::AnswerNextModal<CAnalyzeSettingDlg>([&](CAnalyzeSettingDlg* setting) {
        wasChecked = setting->MoveOnBox()->isChecked();
        text = setting->MoveOnBox()->text();
        EXPECT_TRUE(setting->rect().contains(setting->MoveOnBox()->geometry())) << "the box is shown whole";
        setting->MoveOnBox()->setChecked(true);
        Click(setting->CloseButtonHost());
    });
    Click(window_->ButtonHost(19));
    EXPECT_FALSE(wasChecked);
    EXPECT_EQ(text, QStringLiteral("Move on after each note"));
    EXPECT_TRUE(analyze.MoveOn());
    // The whole file is expected to be exactly this one line, so nothing else was written by this
    // test.
    std::ifstream file(dir_.File("harkwell.ini"));
    std::stringstream kept;
    kept << file.rdbuf();
    EXPECT_EQ(kept.str(), "move-on=1\n");
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CAnalyzeCommandsTest, TheNoteGuessTurnedOnDotsTheKeysAndLeadsTheFrequencyList)
{
    CAnalyzeDlg& analyze = AnalyzeTheSecondHalf();
    // With the guess off, Mid Part still colours the keys but dots none.
    Click(window_->ButtonHost(14));  // Mid Part, the guess off as it starts
    EXPECT_TRUE(analyze.Keyboard().GuessedNotes().empty());

    bool wasChecked = true;
    testing::AnswerNextModal<CAnalyzeSettingDlg>([&](CAnalyzeSettingDlg* setting) {
        wasChecked = setting->GuessBox()->isChecked();
        setting->GuessBox()->setChecked(true);
        Click(setting->CloseButtonHost());
    });
    Click(window_->ButtonHost(19));
    EXPECT_FALSE(wasChecked);
    std::ifstream file(dir_.File("harkwell.ini"));
    std::stringstream kept;
    kept << file.rdbuf();
    // Turning the guess on writes its own line and leaves harmonics at 1.
    EXPECT_EQ(kept.str(), "note-guess=1\n");
    EXPECT_EQ(window_->Setup().includeHarmonics, 1) << "the harmonics option is left alone";

    Click(window_->ButtonHost(14));
    ASSERT_FALSE(analyze.Keyboard().GuessedNotes().empty());
    // The first guessed note is A4, the piece's tone.
    EXPECT_EQ(analyze.Keyboard().GuessedNotes().front(), 69);
    EXPECT_EQ(KeyColour(analyze, 69), 0x00FFFFu) << "the colouring stays as it was";
    // A4 is index 9 from the lowest note 60. The dot at the key's guess centre is magenta, while a
    // point two pixels in from the left edge and 45 down keeps the key's yellow.
    const KeyboardLayout::Key& a4 = analyze.Keyboard().Layout().Keys().at(69 - 60);
    const QImage shown = analyze.Keyboard().Host()->Shown();
    EXPECT_EQ(shown.pixelColor(CKeyboardPicture::GuessDotCentre(a4)), QColor(Qt::magenta));
    EXPECT_EQ(shown.pixelColor(a4.left + 2, a4.top + 45), QColor(Qt::yellow)) << "beside the dot the key keeps its colour";

    QStringList lines;
    testing::AnswerNextModal<CFrequencyListDlg>([&](CFrequencyListDlg* list) {
        for (int row = 0; row < list->List()->count(); ++row) lines << list->List()->item(row)->text();
        list->accept();
    });
    Click(window_->ButtonHost(18));
    const auto guessed = static_cast<qsizetype>(analyze.Keyboard().GuessedNotes().size());
    // Guessed notes come first in the list, one line each. The list therefore grows by their
    // count, and A4's frequency line moves from 69 down to guessed + 69.
    ASSERT_EQ(lines.size(), 128 + guessed);
    EXPECT_EQ(lines[0], QStringLiteral("Guess 1: 069 [03 A ]")) << "named as the lines below name it";
    EXPECT_EQ(lines[guessed + 69], QStringLiteral("069 [03 A ] 1000 **********"));
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
