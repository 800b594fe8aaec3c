// Writing the bar down in the analyze dialog: keys that sound and write, the
// note-value picker, the cursor on the staff.
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "app/SynthAccess.h"
#include "score/MidiTransposition.h"
#include "score/ui/CLongStaffPicture.h"
#include "widgets/ui/COffScreenPicture.h"

#include "fakes/GatedMidiDevices.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/ReferencePicture.h"
#include "fakes/RecordingMidiPort.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

namespace harkwell {
namespace {

using Note = std::tuple<int, std::int32_t, int>;  // pitch, time, type

class CAnalyzeDlgScoreTest : public ::testing::Test {
protected:
    CAnalyzeDlgScoreTest()
    {
        // The built-in synth is opened before the dialog exists, and the opening's own messages
        // are cleared. That way devices_.Shorts() holds only what keys and the instrument list
        // send. The ScoreSound hands the dialog the port through a getter, the instrument through
        // instrument_ (5, hence the program change with 5), and no open-ahead callback.
        synthPort_ = devices_.Open(MidiOutDevices::kBuiltInSynth);
        devices_.ClearMessages();
        dialog_ = std::make_unique<CAnalyzeDlg>(nullptr, [] { return true; }, messages_,
                                                ScoreSound{[this] { return synthPort_.get(); }, &instrument_, {}});
        // A new stretch starts as one empty bar, which every test below writes into.
        dialog_->PrepareForStretch();
    }

    // A point low on a white key, or on a black one, of the keyboard.
    QPoint KeyPoint(int note) const
    {
        const KeyboardLayout& layout = dialog_->Keyboard().Layout();
        // Keys are indexed from the layout's lowest note, so on a keyboard from 60, note 62 is
        // Keys()[2]; .at throws for a note off the keyboard. The point is centred between the
        // key's edges, three pixels above its bottom.
        const auto& key = layout.Keys().at(static_cast<std::size_t>(note - layout.Lowest()));
        return {(key.left + key.right) / 2, key.bottom - 3};
    }
    void DoubleClickKey(int note) { QTest::mouseDClick(dialog_->Keyboard().Host(), Qt::LeftButton, {}, KeyPoint(note)); }
    void PressKey(int note) { QTest::mousePress(dialog_->Keyboard().Host(), Qt::LeftButton, {}, KeyPoint(note)); }
    void ReleaseKey(int note) { QTest::mouseRelease(dialog_->Keyboard().Host(), Qt::LeftButton, {}, KeyPoint(note)); }

    // Presses a cell of the note-value picker (three rows of five, 30 pixels).
    void Pick(int row, int column)
    {
        // Cells are 30 pixels square, so row 1, column 3 is pressed at (105, 45). Both press and
        // release are sent.
        const QPoint cell(column * 30 + 15, row * 30 + 15);
        QTest::mousePress(dialog_->PickerHost(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(dialog_->PickerHost(), Qt::LeftButton, {}, cell);
    }

    // The middle of a sixteenth position across the staff's note area.
    int PositionX(int position) const
    {
        const StaffLayout& layout = dialog_->Staff().Layout(0);
        // The note area from XOrigin to Width is split into sixteen equal steps, and the middle of
        // a step is taken. For example, with XOrigin 40 and Width 360, the step is 20 and position
        // 3 lands at x = 40 + 3.5 × 20 = 110.
        const double step = (layout.Width() - layout.XOrigin()) / 16.0;
        return static_cast<int>(layout.XOrigin() + (position + 0.5) * step);
    }
    void ClickStaff(int position)
    {
        QTest::mousePress(dialog_->StaffHost(), Qt::LeftButton, {}, {PositionX(position), 20});
    }

    std::vector<Note> StaffNotes() const
    {
        std::vector<Note> notes;
        // Each note becomes (pitch, time, type). Pitch -1 is a rest, and time counts 240 ticks per
        // sixteenth from the bar's start.
        for (const auto& note : dialog_->Staff().Notes(0)) notes.emplace_back(note.pitch, note.time, note.type);
        return notes;
    }

    testing::RecordingMessageSink messages_;
    testing::RecordingMidiDevices devices_;
    std::unique_ptr<MidiOutPort> synthPort_;
    std::int32_t instrument_ = 5;
    std::unique_ptr<CAnalyzeDlg> dialog_;
};

TEST_F(CAnalyzeDlgScoreTest, ANewStretchIsOneWholeRestWithTheCursorAtItsStart)
{
    // Type 11 at time 0 is the whole rest. The picker value 4 is the quarter.
    EXPECT_EQ(StaffNotes(), std::vector<Note>{Note(-1, 0, 11)});
    EXPECT_EQ(dialog_->PickerValue(), 4) << "a quarter note is chosen at start";
    EXPECT_EQ(dialog_->GuidanceText(), "\nDouble Click keyboard, then a note added to the staff.");
    // The cursor: four sixteenths wide from half a position before the first.
    const StaffLayout& layout = dialog_->Staff().Layout(0);
    // The cursor begins half a step left of the note area's origin and spans four steps, the
    // picker's quarter. So a pixel two to the right of its start is tinted, and one two pixels
    // into the fifth step is white. Colours are packed with blue in the high byte, which is why
    // 0xFF9F9F reads back as red 0x9F, green 0x9F, blue 0xFF.
    const double step = (layout.Width() - layout.XOrigin()) / 16.0;
    const int x0 = static_cast<int>(layout.XOrigin() - step / 2);
    const QImage& shown = dialog_->StaffHost()->Shown();
    EXPECT_EQ(shown.pixelColor(x0 + 2, 2), QColor(0x9F, 0x9F, 0xFF)) << "0xFF9F9F on an even position";
    EXPECT_EQ(shown.pixelColor(static_cast<int>(x0 + 4 * step) + 2, 2), QColor(Qt::white));
}

TEST_F(CAnalyzeDlgScoreTest, DoubleClickedKeysWriteChordsAtTheCursorWithThePickersValue)
{
    // With move-on off, the cursor stays at position 0, so both double-clicks form one chord
    // there. The twelve sixteenths left become a single dotted-half rest at 960.
    DoubleClickKey(60);
    DoubleClickKey(64);
    EXPECT_EQ(StaffNotes(), (std::vector<Note>{{60, 0, 5}, {64, 0, 5}, {-1, 960, 9}}))
        << "a quarter-note chord, and the rest of the bar a dotted-half rest";

    Pick(1, 3);  // an eighth
    // Position 14 gives time 14 × 240 = 3360. An eighth fits exactly in positions 14 and 15, so it
    // is written whole as type 1.
    ClickStaff(14);
    DoubleClickKey(67);
    EXPECT_EQ(std::get<0>(StaffNotes().back()), 67);
    EXPECT_EQ(std::get<1>(StaffNotes().back()), 14 * 240);
    EXPECT_EQ(std::get<2>(StaffNotes().back()), 1) << "an eighth: positions 14 and 15";

    ClickStaff(15);
    // At position 15 only one sixteenth remains, so the quarter is cut to a sixteenth: type 0 at
    // 3600.
    Pick(1, 1);  // a quarter, cut at the bar's end
    DoubleClickKey(72);
    EXPECT_EQ(StaffNotes().back(), Note(72, 15 * 240, 0));

    // A rest from the picker goes in at once.
    ClickStaff(0);
    // A picker rest needs no key. It goes in at the cursor at once, here a quarter rest over the
    // chord at time 0.
    Pick(2, 2);  // a quarter rest
    EXPECT_EQ(StaffNotes().front(), Note(-1, 0, 5));
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CAnalyzeDlgScoreTest, TheSilenceLeftInTheBarIsWrittenWithRestsThatFillItsBeats)
{
    DoubleClickKey(60);
    EXPECT_EQ(StaffNotes(), (std::vector<Note>{{60, 0, 5}, {-1, 960, 9}})) << "twelve sixteenths: a dotted half rest";

    // An eighth at position 4 leaves sixteenths 6 to 15. An eighth rest fills 6 and 7 up to the
    // beat at 8 (time 1440), then a half rest covers 8 to 15 (time 1920).
    Pick(1, 3);  // an eighth
    ClickStaff(4);
    DoubleClickKey(62);
    EXPECT_EQ(StaffNotes(), (std::vector<Note>{{60, 0, 5}, {62, 960, 1}, {-1, 1440, 1}, {-1, 1920, 7}}))
        << "ten sixteenths: an eighth rest to the beat, then a half rest";

    ClickStaff(9);
    Pick(2, 4);  // a sixteenth rest over the half rest's second sixteenth
    // The sixteenth rest at position 9 (2160) splits the half rest into pieces that keep to the
    // beats. A sixteenth rest stays at 8, the new one sits at 9, an eighth rest fills 10 and 11
    // (2400), and a quarter rest fills 12 to 15 (2880).
    EXPECT_EQ(StaffNotes(), (std::vector<Note>{{60, 0, 5}, {62, 960, 1}, {-1, 1440, 1}, {-1, 1920, 0}, {-1, 2160, 0},
                                               {-1, 2400, 1}, {-1, 2880, 5}}));
}

TEST_F(CAnalyzeDlgScoreTest, ANinthNoteIsRefusedAndNothingIsWrittenPastTheBar)
{
    // Move-on is off, so all eight double-clicks stack at position 0 as one chord, with no
    // message.
    for (int note : {60, 62, 64, 65, 67, 69, 71, 72}) DoubleClickKey(note);
    EXPECT_TRUE(messages_.messages.empty());
    // The ninth note at that position is refused with one message, whose recorded text is as
    // shown. The staff keeps the eight notes plus the trailing rest.
    DoubleClickKey(74);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"CAnalyzeDlg::ErrorMsg"});
    EXPECT_EQ(dialog_->Staff().Notes(0).size(), 9u) << "eight notes and the rest after them";

    // A press on the host's last pixel column puts the cursor past the bar's sixteen positions.
    // The key then writes nothing, and no second message is added.
    QTest::mousePress(dialog_->StaffHost(), Qt::LeftButton, {}, {dialog_->StaffHost()->width() - 1, 20});
    DoubleClickKey(74);
    EXPECT_EQ(messages_.messages.size(), 1u) << "past the bar: nothing written, nothing said";
}

TEST_F(CAnalyzeDlgScoreTest, KeysSoundThroughTheSynthWithTheScoresInstrument)
{
    // The first key sends the program change for instrument_ (0xC0), then note-on at velocity 127
    // (0x90) and note-off (0x80).
    PressKey(62);
    ReleaseKey(62);
    const std::vector<std::vector<std::uint8_t>> expected{{0xC0, 5, 0}, {0x90, 62, 127}, {0x80, 62, 0}};
    EXPECT_EQ(devices_.Shorts(), expected);

    // Picking entry 40 writes it back through the instrument pointer and sends a new program
    // change at once.
    dialog_->InstrumentList()->setCurrentIndex(40);
    EXPECT_EQ(instrument_, 40);
    EXPECT_EQ(devices_.Shorts().back(), (std::vector<std::uint8_t>{0xC0, 40, 0}));
    EXPECT_EQ(dialog_->InstrumentList()->count(), 128);
    EXPECT_EQ(dialog_->InstrumentList()->itemText(127), "Gun Shot");

    // While the score plays the list changes nothing.
    dialog_->SetScorePlaying(true);
    // While the score plays, neither the list nor a key sends anything, and instrument_ keeps 40.
    devices_.ClearMessages();
    dialog_->InstrumentList()->setCurrentIndex(3);
    PressKey(60);
    EXPECT_EQ(instrument_, 40);
    EXPECT_TRUE(devices_.Shorts().empty());
}

TEST_F(CAnalyzeDlgScoreTest, KeysSoundAtTheTransposeTheTuneIsHeardAtAndAreWrittenAsPressed)
{
    // 2.25 semitones is a whole shift of two plus a quarter. So 62 sounds as 64 and 60 as 62, and
    // a pitch bend carries the quarter, its two data bytes taken from MidiTransposition.
    dialog_->SetHeardTranspose(2.25);  // two semitones and a quarter up
    PressKey(62);
    ReleaseKey(62);
    PressKey(60);
    ReleaseKey(60);
    // The expected order puts the bend (0xE0) after the program change and before the first
    // note-on. It is not repeated for the second key.
    const MidiTransposition moved = MidiTransposition::Of(2.25);
    const std::uint8_t low = moved.BendLow(), high = moved.BendHigh();
    EXPECT_EQ(devices_.Shorts(), (std::vector<std::vector<std::uint8_t>>{
                                     {0xC0, 5, 0}, {0xE0, low, high}, {0x90, 64, 127}, {0x80, 64, 0},
                                     {0x90, 62, 127}, {0x80, 62, 0}}))
        << "the bend goes once, before the first key it moves";
    // The staff records the key as pressed, 62, not the 64 that sounded.
    DoubleClickKey(62);
    EXPECT_EQ(std::get<0>(StaffNotes().at(0)), 62) << "the written note stays at the recording's pitch";

    devices_.ClearMessages();
    // Going back to zero sends the bend centre as data bytes 0 and 64, that is 64 × 128 = 8192 in
    // the 14-bit bend value. The program change is not sent again.
    dialog_->SetHeardTranspose(0);
    PressKey(62);
    ReleaseKey(62);
    EXPECT_EQ(devices_.Shorts(),
              (std::vector<std::vector<std::uint8_t>>{{0xE0, 0, 64}, {0x90, 62, 127}, {0x80, 62, 0}}))
        << "back to no transpose, the bend goes back to the centre";
}

// Typing in the dialog changes no instrument: only a click gives the list the keys.
TEST_F(CAnalyzeDlgScoreTest, KeysTypedInTheDialogLeaveTheInstrumentUnlessTheListWasClicked)
{
    dialog_->show();
    // The dialog must be the active window for typed keys to reach whatever widget holds focus.
    QApplication::setActiveWindow(dialog_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    // Keys go to the focused widget, or to the dialog itself when nothing has focus.
    const auto type = [&](const char* keys) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClicks(focused != nullptr ? focused : dialog_.get(), keys);
    };
    // The list was never clicked, so typing 'p' and 'b' must leave both the shown index and
    // instrument_ at 5.
    type("pb");
    EXPECT_EQ(dialog_->InstrumentList()->currentIndex(), 5);
    EXPECT_EQ(instrument_, 5);

    QComboBox* list = dialog_->InstrumentList();
    // The click gives the list focus, and focus stays after the popup is hidden. Typing 'p' then
    // jumps to an item beginning with P, and that index reaches instrument_.
    QTest::mouseClick(list, Qt::LeftButton);
    list->hidePopup();
    type("p");
    EXPECT_EQ(list->currentText().front(), QChar('P')) << "a clicked list takes the keys";
    EXPECT_EQ(instrument_, list->currentIndex());
}

// The shown instrument and every one in the open list are whole, never cut.
TEST_F(CAnalyzeDlgScoreTest, NoInstrumentNameIsCut)
{
    dialog_->show();
    QComboBox* list = dialog_->InstrumentList();
    // The field's width comes from the style for a non-editable combo box, so each name is
    // measured against the space it is drawn in.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width()) << list->itemText(i).toStdString();
    // When the list is open, its widest row's size hint must fit inside the popup's viewport.
    list->showPopup();
    const int widest = list->view()->sizeHintForColumn(0);
    EXPECT_LE(widest, list->view()->viewport()->width());
    list->hidePopup();
}

TEST_F(CAnalyzeDlgScoreTest, WithoutASynthKeysStillWrite)
{
    // The port getter returns null and no instrument is given. A double-click on the keyboard's
    // lowest key must still write that note.
    CAnalyzeDlg silent(nullptr, [] { return true; }, messages_, ScoreSound{[] { return nullptr; }, nullptr, {}});
    silent.PrepareForStretch();
    const KeyboardLayout& layout = silent.Keyboard().Layout();
    const auto& key = layout.Keys().at(0);
    QTest::mouseDClick(silent.Keyboard().Host(), Qt::LeftButton, {}, {(key.left + key.right) / 2, key.bottom - 3});
    ASSERT_FALSE(silent.Staff().Notes(0).empty());
    EXPECT_EQ(silent.Staff().Notes(0).front().pitch, layout.Lowest());
}

// The synth opens when the dialog is first shown, off the interface thread,
// so that the first key sounds as soon as the later ones.
TEST(CAnalyzeDlgSynth, OpensAheadOffTheInterfaceThreadWhenTheDialogIsFirstShown)
{
    testing::RecordingMessageSink messages;
    testing::RecordingMidiDevices recording;
    // GatedMidiDevices wraps the recording devices and can hold an open while it is in progress.
    testing::GatedMidiDevices devices(recording);
    SynthAccess synth(devices, messages);
    int aheads = 0;
    CAnalyzeDlg dialog(nullptr, [] { return true; }, messages,
                       ScoreSound{[&] { return synth.Port(); }, nullptr, [&] {
                                      ++aheads;
                                      synth.OpenAhead();
                                  }});
    dialog.PrepareForStretch();
    // Preparing a stretch alone must not start any open.
    EXPECT_TRUE(devices.OpenThreads().empty()) << "nothing opens before the dialog is shown";

    // While held, the open cannot finish, so show() returning proves it does not wait. The open
    // must also run on a thread other than the test's.
    devices.Hold();
    dialog.show();  // does not wait for the synth
    ASSERT_TRUE(devices.WaitForOpening());
    EXPECT_NE(devices.OpenThreads().front(), std::this_thread::get_id());
    devices.Release();
    // Showing again after a hide must not call open-ahead a second time, so aheads stays 1.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(aheads, 1);

    const KeyboardLayout& layout = dialog.Keyboard().Layout();
    const auto& key = layout.Keys().at(static_cast<std::size_t>(62 - layout.Lowest()));
    const QPoint point((key.left + key.right) / 2, key.bottom - 3);
    QTest::mousePress(dialog.Keyboard().Host(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(dialog.Keyboard().Host(), Qt::LeftButton, {}, point);
    // With no instrument given, the program change carries 0. The key uses the port opened ahead,
    // so only one opening thread is recorded.
    EXPECT_EQ(recording.Shorts(), (std::vector<std::vector<std::uint8_t>>{{0xC0, 0, 0}, {0x90, 62, 127}, {0x80, 62, 0}}));
    EXPECT_EQ(devices.OpenThreads().size(), 1u) << "the key found the synth open";
    EXPECT_TRUE(messages.messages.empty());
}

// A bar written by double-clicks and picker presses looks as its reference
// picture; set HARKWELL_WRITE_REFERENCES=1 to write it anew after changing
// the artwork on purpose.
TEST_F(CAnalyzeDlgScoreTest, AWrittenBarLooksAsItsReferencePicture)
{
    // This sequence writes a C-E-G chord at 0, an eighth 66 at 4, and an eighth 65 at 6. It then
    // writes 72 at 8 with the picker's cell (0, 3), and finally a quarter rest at 12.
    DoubleClickKey(60);
    DoubleClickKey(64);
    DoubleClickKey(67);
    ClickStaff(4);
    Pick(1, 3);
    DoubleClickKey(66);
    ClickStaff(6);
    DoubleClickKey(65);
    ClickStaff(8);
    Pick(0, 3);
    DoubleClickKey(72);
    ClickStaff(12);
    Pick(2, 2);
    const QImage& shown = dialog_->StaffHost()->Shown();

    // HARKWELL_TEST_SOURCE_DIR is a string macro joined to the path at compile time, so the
    // reference image is found from any working directory.
    testing::ExpectLikeReference(shown, QStringLiteral(HARKWELL_TEST_SOURCE_DIR "/analysis/ui/reference/written-bar.png"));
}

}  // namespace
}  // namespace harkwell
