/*
 * Draws staff artwork from glyph images in the program's resources, tinting each image for a
 * colour and caching the result. PaintChord takes head shifts and the dot and stem places from
 * PlanChord, and the look of a type from LookOfType. It then draws signs, heads, dots, ledger
 * lines and the stem through DrawGlyph. The caches only grow: each new name and colour, and, when
 * scaled glyphs are kept, each pixel size, adds an entry.
 */
#include "score/ui/CStaffInk.h"

#include "score/ChordPlan.h"
#include "widgets/ui/COffScreenPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harkwell {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
const QColor kLineGrey(100, 100, 100);

std::string HeadGlyph(HeadKind kind)
{
    switch (kind) {
    case HeadKind::Filled: return "head-filled";
    case HeadKind::Open: return "head-open";
    case HeadKind::Whole: return "head-whole";
    }
    return "head-filled";
}

}  // namespace

void CStaffInk::PaintClefs(QPainter& painter, const StaffLayout& layout, double x)
{
    // Each clef is six spacings tall, its top half a spacing above the head of
    // the staff's top line.
    const double s = layout.Spacing();
    const auto clefTop = [&](int topLinePitch) {
        // 77 and 57 are the MIDI numbers of F5 and A3, the top lines of the treble and bass
        // staves; for a pitch out of range the clef's top is the picture's bottom edge, so the
        // clef is out of sight.
        return layout.InRange(topLinePitch) ? layout.NoteY(topLinePitch) - 0.5 * s : layout.Height();
    };
    DrawGlyph(painter, "treble", QRectF(x, clefTop(77), 6 * s, 6 * s), kBlack);
    DrawGlyph(painter, "bass", QRectF(x, clefTop(57), 6 * s, 6 * s), kBlack);
}

void CStaffInk::PaintLines(QPainter& painter, const StaffLayout& layout, double x0, double x1)
{
    painter.setPen(QPen(kLineGrey, 1));
    for (int row : layout.StaffLineRows()) {
        const double y = layout.RowY(row);
        painter.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
}

void CStaffInk::PaintChord(QPainter& painter, const StaffLayout& layout, double left, std::int32_t time,
                           const std::vector<Head>& heads, int type, SignsInForce& signs)
{
    const double s = layout.Spacing();
    std::vector<int> pitches;
    for (const Head& head : heads) pitches.push_back(head.pitch);
    const ChordPlan plan = PlanChord(layout, time, pitches);
    const NoteLook look = LookOfType(type);
    // The colour of the first head with that pitch, so a pitch given twice takes the first one's
    // colour.
    const auto colourOf = [&](int pitch) {
        return std::find_if(heads.begin(), heads.end(), [pitch](const Head& h) { return h.pitch == pitch; })->colour;
    };
    const auto middleOf = [&](int pitch) { return layout.NoteY(pitch) + 0.5 * s; };

    for (const ChordHead& chordHead : plan.heads) {
        const std::uint32_t colour = colourOf(chordHead.pitch);
        const HeadBox box = layout.Head(chordHead.pitch);
        // Each head keeps the layout's box size and top, moved right by the plan's shift for its
        // pitch.
        const QRectF head(left + chordHead.shift, box.top, box.right - box.left, box.bottom - box.top);
        // Signs are a little larger than a head, 1.2 spacings to its left, centred on it.
        const StaffSign sign = signs.Next(chordHead.pitch);
        if (sign != StaffSign::None) {
            // With a spacing of 9 the sign is a 10-pixel square whose left edge is 10.8 pixels
            // left of the head.
            const double size = s / 0.9;
            const QRectF place(head.left() - 1.2 * s, head.center().y() - size / 2, size, size);
            DrawGlyph(painter, sign == StaffSign::Sharp ? "sharp" : "natural", place, colour);
        }
        DrawGlyph(painter, HeadGlyph(look.head), head, colour);
        // Each dot in its space, the second beside the first.
        const double size = 0.4 * s;
        // With a spacing of 10 each dot is 4 pixels square, and the second starts 5.5 pixels right
        // of the first.
        for (int dot = 0; dot < look.dots; ++dot)
            DrawGlyph(painter, "dot", QRectF(left + plan.dotX + dot * 0.55 * s, chordHead.dotY - size / 2, size, size),
                      colour);

        painter.setPen(QPen(ColourFromBgr(kBlack), 1));
        const double x = head.left();
        for (int pitch : layout.LedgerPitches(chordHead.pitch)) {
            const double y = layout.NoteY(pitch) + 0.5 * s;
            // Each ledger line is two spacings long, through the middle of its pitch's row,
            // centred 8 pixels right of the head's left edge.
            painter.drawLine(QPointF(x - s + 8, y), QPointF(x + s + 8, y));
        }
    }

    // A negative flag count means no stem and no flags.
    if (look.flags < 0) return;
    // One stem in the glyphs' middle column: the glyph with the flags at the
    // head at the stem's end, a plain stem on along the heads to the farthest.
    const std::uint32_t colour = colourOf(plan.stemFrom);
    const double glyphLeft = left + plan.stemX - s;
    const double from = middleOf(plan.stemFrom);
    const double to = middleOf(plan.stemTo);
    const std::string direction = plan.stemDown ? "stem-down-" : "stem-up-";
    // The flag glyph is four spacings tall: pointing down it starts at the head's middle, pointing
    // up it ends there.
    const double glyphTop = plan.stemDown ? from : from - 4 * s;
    DrawGlyph(painter, direction + std::to_string(look.flags), QRectF(glyphLeft, glyphTop, 2 * s, 4 * s), colour);
    // A plain stem fills the span between the two heads' middles; with stemFrom at y 100 and
    // stemTo at y 130 it covers 100 to 130.
    if (to != from)
        DrawGlyph(painter, direction + "0", QRectF(glyphLeft, std::min(from, to), 2 * s, std::abs(to - from)), colour);
}

void CStaffInk::PaintRest(QPainter& painter, const StaffLayout& layout, double x, int type, std::uint32_t colour)
{
    using namespace staff_type;
    const double s = layout.Spacing();
    // The right edge of the rest's ink, for a dot beside it.
    double right = x;
    // The dotted types share the plain glyph; right marks where the rest's ink ends, so the dot
    // can follow it.
    switch (type) {
    case kSixteenth:
        DrawGlyph(painter, "rest-sixteenth", QRectF(x, layout.NoteY(71), 1.8 * s, 1.8 * s), colour);
        right = x + 1.25 * s;
        break;
    case kEighth:
    case kDottedEighth:
        DrawGlyph(painter, "rest-eighth", QRectF(x, layout.NoteY(71), 1.8 * s, 1.8 * s), colour);
        right = x + 1.2 * s;
        break;
    case kQuarter:
    case kDottedQuarter:
        DrawGlyph(painter, "rest-quarter", QRectF(x, layout.NoteY(76), 4 * s, 4 * s), colour);
        right = x + 2.5 * s;
        break;
    case kHalf:
    case kDottedHalf:
        DrawGlyph(painter, "rest-block", QRectF(x, layout.NoteY(69) - 0.5 * s, 1.8 * s, 1.8 * s), colour);
        right = x + 1.35 * s;
        break;
    case kWhole:
        DrawGlyph(painter, "rest-block", QRectF(x, layout.NoteY(74) + 0.5 * s, 1.8 * s, 1.8 * s), colour);
        break;
    default: return;  // no rest is written with that value
    }
    // A dotted rest has its dot in the space above the middle line.
    if (LookOfType(type).dots > 0) {
        const double size = 0.4 * s;
        const double y = layout.NoteY(72) + 0.5 * s;
        DrawGlyph(painter, "dot", QRectF(right + 0.25 * s, y - size / 2, size, size), colour);
    }
}

const QImage& CStaffInk::Tinted(const std::string& name, std::uint32_t colour)
{
    // std::map keeps references valid across later inserts, so the returned reference stays usable
    // while more glyphs are tinted.
    auto found = tinted_.find({name, colour});
    if (found != tinted_.end()) return found->second;
    auto glyph = glyphs_.find(name);
    // Each glyph image loads once; a resource that fails to load gives a null image, which tints
    // to an empty one.
    if (glyph == glyphs_.end())
        glyph = glyphs_.emplace(name, QImage(QStringLiteral(":/staff/%1.png").arg(QString::fromStdString(name)))
                                          .convertToFormat(QImage::Format_RGB32))
                    .first;
    // The glyph's brightness is how much of the colour covers a pixel.
    const QColor ink = ColourFromBgr(colour);
    QImage tinted(glyph->second.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tinted.height(); ++y)
        for (int x = 0; x < tinted.width(); ++x) {
            // A red value of 255 gives the full colour on that pixel, 128 about half and 0 none;
            // the value is premultiplied to suit the image's format.
            const int alpha = qRed(glyph->second.pixel(x, y));
            tinted.setPixel(x, y, qPremultiply(qRgba(ink.red(), ink.green(), ink.blue(), alpha)));
        }
    return tinted_.emplace(std::pair{name, colour}, std::move(tinted)).first->second;
}

void CStaffInk::DrawGlyph(QPainter& painter, const std::string& name, const QRectF& target, std::uint32_t colour)
{
    // Without kept scaling, the painter scales the tinted glyph into the fractional rectangle at
    // every draw.
    if (!keepScaled_) {
        painter.drawImage(target, Tinted(name, colour));
        return;
    }
    // The rectangle is rounded to whole pixels; one that rounds to nothing is skipped.
    const QRect place = target.toRect();
    if (place.isEmpty()) return;
    // Size is part of the key, so one glyph in one colour is kept once for each pixel size it is
    // drawn at.
    ScaledKey key{name, colour, place.width(), place.height()};
    auto found = scaled_.find(key);
    if (found == scaled_.end())
        found = scaled_
                    .emplace(std::move(key), Tinted(name, colour).scaled(place.size(), Qt::IgnoreAspectRatio,
                                                                         Qt::SmoothTransformation))
                    .first;
    painter.drawImage(place.topLeft(), found->second);
}

}  // namespace harkwell
