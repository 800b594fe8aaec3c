#include "transcription/ui/CScorePicture.h"

#include "fakes/ReferencePicture.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace harkwell {
namespace {

// Eight bars of 4/4 at 120, then 3/4 at 90: written bars with a chord, a
// sharp and its natural, a note tied across the middle of the bar, dotted
// notes and rests; the others not yet written.
Transcription PageWork()
{
    Transcription work;
    work.sampleRate = 44100;
    work.separators = {{0, 0, 1, 22050, {}}, {8 * 88200, 1, 1, 29400, {}}};
    work.frames = 8 * 88200 + 6 * 88200;
    work.bars = {
        {0, {{0, 4, {60, 64, 67}, {}}, {4, 2, {66}, {}}, {6, 2, {65}, {}}, {8, 8, {72}, {}}}, {}},
        {88200, {{2, 6, {69}, {}}, {12, 4, {48, 55}, {}}}, {}},
        {3 * 88200, {{0, 3, {74}, {}}, {3, 1, {76}, {}}, {4, 12, {79}, {}}}, {}},
        {8 * 88200, {{0, 12, {43}, {}}}, {}},
        {8 * 88200 + 2 * 88200, {{4, 4, {84}, {}}, {8, 2, {86}, {}}}, {}},
    };
    return work;
}

// How much darker than white a pixel is, 0..255.
int Ink(const QImage& page, double x, double y)
{
    const QColor c = page.pixelColor(static_cast<int>(x), static_cast<int>(y));
    return 255 - (c.red() + c.green() + c.blue()) / 3;
}

// The darkest pixel of a rectangle of the page.
int InkIn(const QImage& page, QRectF area)
{
    int most = 0;
    for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y)
        for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x)
            if (page.rect().contains(x, y)) most = std::max(most, Ink(page, x, y));
    return most;
}

// The page against its reference picture; set HARKWELL_WRITE_REFERENCES=1 to
// write it anew after changing the look on purpose (tools/art/update-references.sh), and look at it.
TEST(CScorePictureTest, ThePageLooksAsItsReferencePicture)
{
    CScorePicture picture;
    picture.SetWork(PageWork());
    picture.Choose(3);
    testing::ExpectLikeReference(picture.Render(),
                                 QStringLiteral(HARKWELL_TEST_SOURCE_DIR "/transcription/ui/reference/score-page.png"));
}

TEST(CScorePictureTest, WrittenBarsShowInkAndUnwrittenOnesADimRest)
{
    CScorePicture picture;
    picture.SetWork(PageWork());
    const QImage page = picture.Render();
    const ScoreLayout& layout = *picture.Layout();
    ASSERT_EQ(layout.Bars().size(), 14u);
    for (const PlacedBar& bar : layout.Bars()) {
        const PlacedSystem& system = layout.Systems()[bar.system];
        // Inside the bar, clear of its bar line and of a time signature.
        const QRectF inside(bar.notesLeft, system.staffTop, bar.notesWidth - 4, layout.Sizes().staffHeight);
        if (bar.written)
            EXPECT_GT(InkIn(page, inside), 200) << "bar " << bar.number << " shows its notes in black";
        else
            EXPECT_LT(InkIn(page, inside), 180) << "bar " << bar.number << " shows only grey lines and rest";
        // Its number above it.
        EXPECT_GT(InkIn(page, QRectF(bar.left + 1, system.top + 4, 14, 14)), 60) << "bar " << bar.number;
    }
}

TEST(CScorePictureTest, AClickChoosesTheBarUnderIt)
{
    std::vector<std::size_t> chosen;
    CScorePicture picture(nullptr, [&](std::size_t measure) { chosen.push_back(measure); });
    picture.SetWork(PageWork());
    picture.show();
    const ScoreLayout& layout = *picture.Layout();
    for (const std::size_t b : {std::size_t{0}, std::size_t{5}, std::size_t{13}}) {
        const PlacedBar& bar = layout.Bars()[b];
        const QPoint at(static_cast<int>(bar.left + bar.width / 2), layout.Systems()[bar.system].staffTop + 40);
        QTest::mouseClick(&picture, Qt::LeftButton, {}, at);
    }
    // The clefs are no bar.
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(20, layout.Systems()[0].staffTop + 40));
    EXPECT_EQ(chosen, (std::vector<std::size_t>{0, 5, 13}));
    EXPECT_EQ(picture.Chosen(), 13u);
}

}  // namespace
}  // namespace harkwell
