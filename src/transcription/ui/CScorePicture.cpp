/*
 * Shows the whole score on one page widget. SetWork copies the work and plans its measures from
 * that copy; Rebuild sizes the staves to the highest and lowest written keys and lays the measures
 * out on systems, fixing the widget's size to the page. Painting, on screen or into an image,
 * fills the band white and draws only the systems it crosses, each with its chosen-bar highlight,
 * clefs, lines and bars. A left click maps the point to a placed bar, lights its measure and
 * reports it.
 */
#include "transcription/ui/CScorePicture.h"

#include "widgets/ui/COffScreenPicture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harkwell {

namespace {

constexpr double kSpacing = 8.0;             // between the staff's line rows
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kUnwritten = 0xA0A0A0;  // the dim rest of a bar not yet written
constexpr std::uint32_t kChosenBar = 0xFFE6D2;  // a light blue behind the chosen bar
constexpr int kTicksPerSixteenth = 240;
const QColor kMarkGrey(90, 90, 90);

// The pitches of the top and bottom staff lines.
constexpr int kTopLine = 77;
constexpr int kBottomLine = 43;

}  // namespace

CScorePicture::CScorePicture(QWidget* parent, ChooseCallback onChoose) : QWidget(parent), onChoose_(std::move(onChoose))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A page of a hundred bars and more is drawn often: the glyphs are kept at their sizes.
    ink_.KeepScaledGlyphs();
    // Clear builds the staves and an empty layout, so layout_ and staff_ exist before any paint or
    // click.
    Clear();
}

void CScorePicture::SetWork(const Transcription& work)
{
    work_ = work;
    std::string cause;
    // Planned from work_, not from the argument: the plan keeps pointers to the written bars,
    // which must be those of the copy this widget holds. The cause is dropped; a work that cannot
    // be planned shows as an empty page.
    plan_ = PlanMeasures(work_, cause);
    Rebuild();
}

void CScorePicture::Clear()
{
    work_ = Transcription{};
    plan_.reset();
    Rebuild();
}

void CScorePicture::Rebuild()
{
    // Every written note has a place: the staves reach as far as the notes do.
    int lowest = StaffLayout::kLowestShown;
    int highest = StaffLayout::kHighestShown;
    for (const WrittenBar& bar : work_.bars)
        for (const WrittenNote& note : bar.notes)
            for (const int key : note.keys) {
                // Keys are clamped to 0..127 before they widen the range beyond the default shown
                // pitches.
                lowest = std::min(lowest, std::clamp(key, 0, 127));
                highest = std::max(highest, std::clamp(key, 0, 127));
            }
    // A throwaway 1×1 layout only counts the line rows; the height is spacing × (rows + 1), so 20
    // rows give 168 pixels.
    const auto rows = StaffLayout(1, 1, lowest, highest).RowPitches().size();
    const int staffHeight = static_cast<int>(std::lround(kSpacing * static_cast<double>(rows + 1)));
    ScorePageSizes sizes;
    sizes.staffHeight = staffHeight;
    staff_ = std::make_unique<StaffLayout>(sizes.width, staffHeight, lowest, highest);
    numberFont_ = font();
    numberFont_.setPixelSize(10);
    signatureFont_ = font();
    signatureFont_.setPixelSize(static_cast<int>(std::lround(2.2 * staff_->Spacing())));
    signatureFont_.setBold(true);
    layout_ = std::make_unique<ScoreLayout>(plan_ ? *plan_ : MeasurePlan{}, work_.sampleRate, sizes);
    // A choice beyond the new plan's measures, or any choice without a plan, is dropped.
    if (chosen_ && (!plan_ || *chosen_ >= plan_->measures.size())) chosen_.reset();
    setFixedSize(sizes.width, std::max(layout_->Height(), 1));
    update();
}

void CScorePicture::Choose(std::optional<std::size_t> measure)
{
    chosen_ = measure;
    update();
}

QImage CScorePicture::Render()
{
    // Drawn by the same Paint as the screen, over the widget's whole rectangle.
    QImage page(width(), height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    Paint(painter, page.rect());
    return page;
}

void CScorePicture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Paint(painter, event->rect());
}

void CScorePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // The placed bar's measure, not its index among the placed bars, is what gets chosen and
    // reported.
    const std::optional<std::size_t> bar = layout_->BarAt(at.x(), at.y());
    if (!bar) return;
    const std::size_t measure = layout_->Bars()[*bar].measure;
    Choose(measure);
    if (onChoose_) onChoose_(measure);
}

void CScorePicture::Paint(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, Qt::white);
    const auto [first, end] = layout_->SystemsIn(area.top(), area.bottom());
    for (std::size_t s = first; s < end; ++s) PaintSystem(painter, layout_->Systems()[s]);
}

void CScorePicture::PaintSystem(QPainter& painter, const PlacedSystem& system)
{
    const ScorePageSizes& sizes = layout_->Sizes();
    const std::vector<PlacedBar>& bars = layout_->Bars();
    // The system's last bar sets where its lines and closing bar line end; the system is expected
    // to hold at least one bar.
    const PlacedBar& last = bars[system.endBar - 1];
    const double right = last.left + last.width;
    painter.save();
    painter.translate(0, system.staffTop);
    // The highlight goes down first so the staff lines and notes paint over it.
    for (std::size_t b = system.firstBar; b < system.endBar; ++b)
        if (chosen_ && bars[b].measure == *chosen_)
            painter.fillRect(QRectF(bars[b].left, 0, bars[b].width, sizes.staffHeight), ColourFromBgr(kChosenBar));
    ink_.PaintClefs(painter, *staff_, sizes.margin - 4);
    ink_.PaintLines(painter, *staff_, sizes.margin, right);
    // Both frame lines take the same half-spacing offset as lineY in PaintBar, so they meet the
    // bar lines.
    const double top = staff_->NoteY(kTopLine) + 0.5 * staff_->Spacing();
    const double bottom = staff_->NoteY(kBottomLine) + 0.5 * staff_->Spacing();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(sizes.margin, top), QPointF(sizes.margin, bottom));
    painter.drawLine(QPointF(right, top), QPointF(right, bottom));
    for (std::size_t b = system.firstBar; b < system.endBar; ++b) PaintBar(painter, bars[b]);
    painter.restore();
}

void CScorePicture::PaintBar(QPainter& painter, const PlacedBar& bar)
{
    const StaffLayout& staff = *staff_;
    const double s = staff.Spacing();
    const ScorePageSizes& sizes = layout_->Sizes();
    const auto lineY = [&](int pitch) { return staff.NoteY(pitch) + 0.5 * s; };
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(bar.left, lineY(kTopLine)), QPointF(bar.left, lineY(kBottomLine)));

    // The number, and the tempo where it changes, above the staff.
    painter.setFont(numberFont_);
    painter.setPen(kMarkGrey);
    // Numbers sit in the headroom above the staff; a tempo mark takes the row 12 pixels below.
    const QRectF above(bar.left + 2, -sizes.headroom + 4, bar.width - 4, 14);
    painter.drawText(above, Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar.number));
    if (bar.tempo) {
        painter.setPen(Qt::black);
        painter.drawText(above.translated(0, 12), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("\u2669 = %1").arg(*bar.tempo));
    }

    if (bar.showsSignature) {
        painter.setFont(signatureFont_);
        painter.setPen(Qt::black);
        const double x = bar.left + sizes.barPadding / 2.0;
        const auto put = [&](int number, int centrePitch) {
            const QRectF box(x, lineY(centrePitch) - s, sizes.signatureWidth, 2 * s);
            painter.drawText(box, Qt::AlignCenter, QString::number(number));
        };
        // The signature is written twice, numerator over denominator, once on each staff of the
        // grand staff.
        put(bar.numerator, 74);
        put(bar.denominator, 67);
        put(bar.numerator, 53);
        put(bar.denominator, 47);
    }

    // Bars exist only in a layout built from a plan, so plan_ is set here.
    const Measure& measure = plan_->measures[bar.measure];
    if (measure.bar == nullptr) {
        ink_.PaintRest(painter, staff, bar.notesLeft + bar.notesWidth / 2 - 0.9 * s, staff_type::kWhole, kUnwritten);
        return;
    }
    // A fresh SignsInForce for each bar, so whatever it carries between chords starts again at
    // each bar line.
    SignsInForce signs;
    // Every key counts as on the staff here, so no key is filtered out of the chords drawn on the
    // grand staff.
    const std::vector<StaffEvent> events = StaffEvents(measure, [](int) { return true; });
    for (std::size_t e = 0; e < events.size(); ++e) {
        const StaffEvent& event = events[e];
        const int type = StaffNoteType(event.len);
        const double left = bar.PositionX(event.pos) - 0.5 * s;
        if (event.keys.empty()) {
            // A rest over the whole bar stands in its middle, as engravers put it.
            const bool whole = event.pos == 0 && event.len == measure.sixteenths;
            ink_.PaintRest(painter, staff, whole ? bar.notesLeft + bar.notesWidth / 2 - 0.9 * s : left,
                           whole ? staff_type::kWhole : type, kInk);
            continue;
        }
        std::vector<CStaffInk::Head> heads;
        for (const int key : event.keys) heads.push_back({key, kInk});
        ink_.PaintChord(painter, staff, left, event.pos * kTicksPerSixteenth, heads, type, signs);
        if (!event.tiedToNext) continue;
        // A tie under each head to the same key of the next piece.
        const double from = left + s;
        const double to = bar.PositionX(event.pos + event.len) - 0.5 * s;
        painter.setPen(QPen(Qt::black, 1));
        for (const int key : event.keys) {
            const double y = staff.NoteY(key) + s;
            // Angles are in sixteenths of a degree: starting at 180° and sweeping 180° draws the
            // lower half of the ellipse, a tie curving under the head.
            painter.drawArc(QRectF(from, y - 0.5 * s, std::max(to - from, 1.0), s), 180 * 16, 180 * 16);
        }
    }
}

}  // namespace harkwell
