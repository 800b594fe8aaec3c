/*
 * Holds the layout, notes and marks of each staff and draws them all into the host's off-screen
 * surface. The constructor makes the only staff, index 0, and every editing method checks the
 * index through Find. SetRange and AddStaffNote repaint at once, while ClearNotes, AddMark and
 * ClearMarks wait for the next Repaint.
 */
#include "score/ui/CLongStaffPicture.h"

#include "common/ErrorReport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harkwell {

namespace {

constexpr std::string_view kError = "CLongStaffPicture::error";

}  // namespace

CLongStaffPicture::CLongStaffPicture(MessageSink& messages, COffScreenPicture* host, const PictureRect& rect,
                                     std::int32_t span, int lowest, int highest, PressCallback onPress)
    : messages_(messages), host_(host), span_(span)
{
    staves_.push_back({StaffLayout(rect.Width(), rect.Height(), lowest, highest), {}, {}});
    PictureCallbacks callbacks;
    // The host's press callback drops its third argument; with no onPress the callbacks stay
    // empty.
    if (onPress) callbacks.onLButtonDown = [onPress](int x, int y, int) { onPress(x, y); };
    host_->CreateOffScreen(rect, callbacks);
    // The empty staff is drawn at once, so clefs and lines show before any note is added.
    Repaint();
}

CLongStaffPicture::~CLongStaffPicture()
{
    // host_ is a QPointer, so it reads null once the host is destroyed, and then there is nothing
    // to release.
    if (!host_) return;
    host_->SetCallbacks({});
    host_->ReleaseOffScreen();
}

CLongStaffPicture::Staff* CLongStaffPicture::Find(int staff)
{
    // A negative or too-large index shows the error and yields null; callers then return without
    // change.
    if (staff < 0 || static_cast<std::size_t>(staff) >= staves_.size()) {
        ShowError();
        return nullptr;
    }
    return &staves_[static_cast<std::size_t>(staff)];
}

void CLongStaffPicture::ShowError()
{
    ShowPlainMessage(messages_, kError);
}

void CLongStaffPicture::SetRange(int staff, int lowest, int highest)
{
    Staff* found = Find(staff);
    if (found == nullptr) return;
    // Width and height are kept; notes outside the new range stay in the list but are skipped when
    // drawing.
    found->layout = StaffLayout(found->layout.Width(), found->layout.Height(), lowest, highest);
    Repaint();
}

void CLongStaffPicture::AddStaffNote(int staff, int pitch, std::int32_t time, std::uint32_t colour, int type,
                                     int extra)
{
    Staff* found = Find(staff);
    if (found == nullptr) return;
    // The table holds 64 notes; a grid of eight a position could give more.
    if (found->notes.size() >= kMaxNotes) {
        ShowError();
        return;
    }
    found->notes.push_back({pitch, time, colour, type, extra});
    Repaint();
}

void CLongStaffPicture::ClearNotes(int staff)
{
    if (Staff* found = Find(staff)) found->notes.clear();
}

void CLongStaffPicture::AddMark(int staff, int left, int right, std::uint32_t colour)
{
    Staff* found = Find(staff);
    if (found == nullptr) return;
    if (found->marks.size() >= kMaxMarks) {
        ShowError();
        return;
    }
    found->marks.push_back({left, right, colour});
}

void CLongStaffPicture::ClearMarks(int staff)
{
    if (Staff* found = Find(staff)) found->marks.clear();
}

double CLongStaffPicture::NoteY(int staff, int pitch) const
{
    // Unlike Find, a bad index shows no message here.
    if (staff < 0 || static_cast<std::size_t>(staff) >= staves_.size()) return 0.0;
    return staves_[static_cast<std::size_t>(staff)].layout.NoteY(pitch);
}

void CLongStaffPicture::Repaint()
{
    // Nothing is drawn while the host is gone or its surface is null.
    if (!host_ || host_->Surface().isNull()) return;
    QPainter painter(&host_->Surface());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Staff& staff : staves_) PaintStaff(painter, staff);
    painter.end();
    host_->ShowOffScreen();
}

void CLongStaffPicture::PaintStaff(QPainter& painter, const Staff& staff)
{
    const StaffLayout& layout = staff.layout;
    const int width = layout.Width();
    const int height = layout.Height();
    painter.fillRect(QRect(0, 0, width, height), Qt::white);
    // A QRect built from two points includes both, so a mark from 10 to 20 fills columns 10 to 19
    // over the full height.
    for (const Mark& mark : staff.marks)
        painter.fillRect(QRect(QPoint(mark.left, 0), QPoint(mark.right - 1, height - 1)), ColourFromBgr(mark.colour));
    // The clefs stand a little off the left edge.
    ink_.PaintClefs(painter, layout, -8);
    ink_.PaintLines(painter, layout, 0, width);

    // A chord is the run of notes in the list that start at one time with one value.
    SignsInForce signs;
    std::vector<CStaffInk::Head> chord;
    std::int32_t chordTime = 0;
    int chordType = 0;
    // Draws the gathered heads at chordTime and empties the list; signs lives across the whole
    // staff, so signs drawn for one chord count for later ones.
    const auto drawChord = [&] {
        if (chord.empty()) return;
        // Every head's box starts half a spacing left of the note area's edge.
        const double left = layout.XOrigin() - 0.5 * layout.Spacing() + layout.XOffset(chordTime, span_);
        ink_.PaintChord(painter, layout, left, chordTime, chord, chordType, signs);
        chord.clear();
    };
    for (const Note& note : staff.notes) {
        // Only neighbouring notes join a chord: a different time or type closes it, so two notes
        // at one time with another between them in the list draw as two chords.
        if (!chord.empty() && (note.time != chordTime || note.type != chordType)) drawChord();
        if (note.pitch == kRestPitch) {
            // A pending chord is drawn before the rest, keeping the list's order.
            drawChord();
            const double x = layout.XOrigin() - 0.5 * layout.Spacing() + layout.XOffset(note.time, span_);
            ink_.PaintRest(painter, layout, x, note.type, note.colour);
        } else if (layout.InRange(note.pitch)) {
            if (chord.empty()) {
                chordTime = note.time;
                chordType = note.type;
            }
            chord.push_back({note.pitch, note.colour});
        }
    }
    // The last chord has nothing after it to close it.
    drawChord();
}

}  // namespace harkwell
