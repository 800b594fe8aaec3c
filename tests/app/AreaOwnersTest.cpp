// The panels' lists show the areas of the stretch the panel shows; the areas
// of the other stretches are kept with their owners and come back with them.
#include "app/AreaOwners.h"

#include "areas/AreaColours.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

constexpr std::size_t kPanelList = 1;

WaveformAreas Areas(std::initializer_list<WaveformArea> areas)
{
    WaveformAreas list;
    for (const WaveformArea& area : areas) EXPECT_TRUE(list.Add(area.start, area.end, area.colour, area.name));
    return list;
}

WorkArea Owned(std::uint32_t start, std::uint32_t end, std::string name, std::optional<AreaOwner> owner,
               std::uint32_t colour = kDoneColour)
{
    WorkArea area;
    area.start = start;
    area.end = end;
    area.colour = colour;
    area.name = std::move(name);
    area.owner = owner;
    return area;
}

std::vector<std::string> Names(const std::vector<WaveformArea>& areas)
{
    std::vector<std::string> names;
    for (const WaveformArea& area : areas) names.push_back(area.name);
    return names;
}

TEST(AreaOwners, EachStretchShowsOnlyItsOwnPieces)
{
    AreaOwners owners;
    const AreaOwner first{0, 88200};
    const AreaOwner second{88200, 176400};
    // An earlier run's pieces of no known stretch go with the first one shown.
    const WaveformAreas earlier = Areas({{10, 5000, kDoneColour, "old"}});
    std::vector<WaveformArea> shown = owners.ShowStretch(kPanelList, first, earlier);
    EXPECT_EQ(Names(shown), std::vector<std::string>{"old"});

    const WaveformAreas ofFirst = Areas({{10, 5000, kDoneColour, "old"}, {6000, 9000, kCurrentColour, "bar 2"}});
    shown = owners.ShowStretch(kPanelList, second, ofFirst);
    EXPECT_TRUE(shown.empty()) << "the second stretch has no pieces yet";
    EXPECT_EQ(owners.Shown(kPanelList), second);

    const WaveformAreas ofSecond = Areas({{6000, 9000, kCurrentColour, "other"}});
    EXPECT_EQ(Names(owners.ShowStretch(kPanelList, second, ofSecond)), std::vector<std::string>{"other"})
        << "the stretch shown again keeps its list";
    shown = owners.ShowStretch(kPanelList, first, ofSecond);
    EXPECT_EQ(Names(shown), (std::vector<std::string>{"old", "bar 2"}));

    // The work file holds every stretch's pieces, each with its owner.
    const WaveformAreas tune = Areas({{0, 88200, kDoneColour, "A"}, {88200, 176400, kCurrentColour, "B"}});
    WaveformAreas nowShown;
    for (const WaveformArea& area : shown) ASSERT_TRUE(nowShown.Add(area.start, area.end, area.colour, area.name));
    const WorkAreaLists work = owners.WorkAreas({&tune, &nowShown, nullptr});
    ASSERT_EQ(work[0].size(), 2u);
    EXPECT_FALSE(work[0][0].owner);
    ASSERT_EQ(work[1].size(), 3u);
    for (const WorkArea& area : work[1]) EXPECT_EQ(area.owner, area.name == "other" ? second : first) << area.name;
}

TEST(AreaOwners, AWorkFileShowsThePiecesOfTheCurrentStretchAndKeepsTheRest)
{
    const AreaOwner first{0, 88200};
    const AreaOwner second{88200, 176400};
    WorkAreaLists work;
    work[0] = {Owned(0, 88200, "A", std::nullopt), Owned(88200, 176400, "B", std::nullopt, kCurrentColour)};
    work[1] = {Owned(10, 5000, "of A", first), Owned(100, 7000, "of B", second, kCurrentColour),
               Owned(200, 3000, "unknown", std::nullopt)};
    work[2] = {Owned(5, 900, "selection", AreaOwner{88300, 95200}, kSelectionColour),
               Owned(5, 900, "elsewhere", AreaOwner{10, 5000}, kSelectionColour)};

    AreaOwners owners;
    const ShownAreaLists shown = owners.Restore(work);
    EXPECT_EQ(Names(shown[0]), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Names(shown[1]), (std::vector<std::string>{"of B", "unknown"}));
    // The analyze dialog shows the current piece of B, from B's start in the tune.
    EXPECT_EQ(owners.Shown(2), (AreaOwner{88300, 95200}));
    EXPECT_EQ(Names(shown[2]), std::vector<std::string>{"selection"});

    WaveformAreas panel;
    for (const WaveformArea& area : shown[1]) ASSERT_TRUE(panel.Add(area.start, area.end, area.colour, area.name));
    EXPECT_EQ(Names(owners.ShowStretch(kPanelList, first, panel)), std::vector<std::string>{"of A"});

    // Without a current stretch nothing owned is shown.
    work[0][1].colour = kDoneColour;
    EXPECT_EQ(Names(owners.Restore(work)[1]), std::vector<std::string>{"unknown"});
}

TEST(AreaOwners, LineDatTakesTheWholeNamesAndOwnersOfTheWorkFile)
{
    const AreaOwner shownStretch{1000, 100000};
    const AreaOwner otherStretch{200000, 300000};
    AreaLists file;
    // The stretch was given a colour of the user's: the pieces' owners tell it was shown.
    ASSERT_TRUE(file[0].Add(1000, 100000, 0x9FDF9F, "Café – ü"));
    ASSERT_TRUE(file[0].Add(200000, 300000, kDoneColour, "Caf? ? ?"));  // as line.dat gives it back
    ASSERT_TRUE(file[1].Add(10, 5000, kDoneColour, "Caf? ? ?"));
    ASSERT_TRUE(file[1].Add(6000, 9000, kDoneColour, "renamed"));
    WorkAreaLists work;
    work[0] = {Owned(1000, 100000, "Café – ü", std::nullopt, 0x9FDF9F),
               Owned(200000, 300000, "Café – ü", std::nullopt)};
    work[1] = {Owned(10, 5000, "Café – ü", shownStretch), Owned(6000, 9000, "former name", shownStretch),
               Owned(20, 3000, "deleted since", shownStretch), Owned(40, 4000, "of the other", otherStretch)};

    AreaOwners owners;
    const ShownAreaLists shown = owners.Restore(file, work);
    const struct {
        std::size_t list;
        std::size_t index;
        const char* name;
    } cases[] = {
        {0, 0, "Café – ü"},
        {0, 1, "Café – ü"},
        {1, 0, "Café – ü"},
        {1, 1, "renamed"},  // a name line.dat holds otherwise is line.dat's
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.index, shown[c.list].size()) << c.name;
        EXPECT_EQ(shown[c.list][c.index].name, c.name) << c.list << "/" << c.index;
    }
    EXPECT_EQ(shown[1].size(), 2u) << "line.dat says what the shown stretch holds";
    EXPECT_EQ(owners.Shown(kPanelList), shownStretch);

    // The other stretch's piece waits for it.
    WaveformAreas panel;
    for (const WaveformArea& area : shown[1]) ASSERT_TRUE(panel.Add(area.start, area.end, area.colour, area.name));
    EXPECT_EQ(Names(owners.ShowStretch(kPanelList, otherStretch, panel)), std::vector<std::string>{"of the other"});

    // An area file without a work file beside it is shown as it is.
    AreaOwners alone;
    EXPECT_EQ(Names(alone.Restore(file, WorkAreaLists{})[1]), (std::vector<std::string>{"Caf? ? ?", "renamed"}));
}

}  // namespace
}  // namespace harkwell
