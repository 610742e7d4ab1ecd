// Back and Forward as a browser has them: a jump records where the reader
// was and cuts the forward list, and only the last 100 places are kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/history.h"

namespace {

Place At(uint16_t article, int32_t upper = 0, int32_t lower = 0) {
    return Place{article, upper, lower};
}

// Steps of a session: j = jump to the next article, b = Back, f = Forward.
// Returns the article shown after each step ('-' where a step did nothing).
std::string Walk(const char* steps) {
    PlaceHistory h;
    Place here = At(1);
    uint16_t next = 2;
    std::string shown;
    for (const char* s = steps; *s; ++s) {
        Place to{};
        bool moved = true;
        if (*s == 'j') {
            RecordJump(&h, here);
            here = At(next++);
        } else if (*s == 'b') {
            moved = GoBack(&h, here, &to);
        } else {
            moved = GoForward(&h, here, &to);
        }
        if (moved && *s != 'j') here = to;
        shown += moved ? char('0' + here.article) : '-';
    }
    return shown;
}

TEST(PlaceHistory, BackAndForwardAsABrowserGoes) {
    const struct {
        const char* steps;
        const char* shown;
    } cases[] = {
        {"b", "-"},              // nothing behind at the start
        {"f", "-"},              // nor ahead
        {"jjbbb", "2321-"},      // back to the start, then no further
        {"jjbbfff", "232123-"},  // forward again to the newest, then no further
        {"jjbjf", "2324-"},      // a jump after Back cuts the forward list
        {"jjbjbbb", "232421-"},  // ... and leaves the place it jumped from behind
        {"jjbfbf", "232323"},
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.steps), c.shown) << c.steps;
}

TEST(PlaceHistory, KeepsBothPanesTopLinesAndOneCopyOfARepeatedPlace) {
    PlaceHistory h;
    RecordJump(&h, At(7, 120, 340));
    RecordJump(&h, At(7, 120, 340));  // the same place twice: kept once
    RecordJump(&h, At(7, 121, 340));
    Place to{};
    ASSERT_TRUE(GoBack(&h, At(9), &to));
    EXPECT_TRUE(SamePlace(to, At(7, 121, 340)));
    ASSERT_TRUE(GoBack(&h, to, &to));
    EXPECT_TRUE(SamePlace(to, At(7, 120, 340)));
    const Place before = to;
    EXPECT_FALSE(GoBack(&h, to, &to));
    EXPECT_TRUE(SamePlace(to, before));  // untouched when nothing is behind
    ASSERT_TRUE(GoForward(&h, to, &to));
    EXPECT_TRUE(SamePlace(to, At(7, 121, 340)));
    ASSERT_TRUE(GoForward(&h, to, &to));
    EXPECT_TRUE(SamePlace(to, At(9)));
    EXPECT_FALSE(CanGoForward(h));
    ClearHistory(&h);
    EXPECT_FALSE(CanGoBack(h));
}

TEST(PlaceHistory, KeepsTheLastHundredPlaces) {
    PlaceHistory h;
    for (uint16_t n = 1; n <= 250; ++n) RecordJump(&h, At(n));
    Place here = At(251), to{};
    for (int k = 0; k < kHistoryPlaces; ++k) {
        ASSERT_TRUE(GoBack(&h, here, &here)) << k;
        EXPECT_EQ(here.article, 250 - k);
    }
    EXPECT_FALSE(GoBack(&h, here, &to));
    // Half way forward and a jump: the places ahead are gone, the ones behind
    // stay, and the total stays at a hundred as more jumps come.
    for (int k = 0; k < 50; ++k) ASSERT_TRUE(GoForward(&h, here, &here));
    EXPECT_EQ(here.article, 201);
    RecordJump(&h, here);
    EXPECT_FALSE(CanGoForward(h));
    for (uint16_t n = 300; n < 400; ++n) RecordJump(&h, At(n));
    int behind = 0;
    for (here = At(400); GoBack(&h, here, &here);) ++behind;
    EXPECT_EQ(behind, kHistoryPlaces);
    EXPECT_EQ(here.article, 300);
}

// Any mix of steps gives what two plain lists give, with the oldest place
// dropped whenever more than a hundred would be kept.
TEST(PlaceHistory, AgreesWithTwoPlainListsOverLongRandomSessions) {
    std::mt19937 rng(20261219);
    for (int run = 0; run < 20; ++run) {
        PlaceHistory h;
        std::vector<uint16_t> back, forward;
        uint16_t here = 1;
        for (int step = 0; step < 3000; ++step) {
            const int op = int(rng() % 10);
            Place to{};
            if (op < 4) {
                const uint16_t target = uint16_t(1 + rng() % 60);
                RecordJump(&h, At(here));
                forward.clear();
                if (back.empty() || back.back() != here) back.push_back(here);
                if (back.size() > size_t(kHistoryPlaces)) back.erase(back.begin());
                here = target;
            } else if (op < 7) {
                ASSERT_EQ(GoBack(&h, At(here), &to), !back.empty());
                if (back.empty()) continue;
                forward.push_back(here);
                here = back.back();
                back.pop_back();
                ASSERT_EQ(to.article, here);
            } else {
                ASSERT_EQ(GoForward(&h, At(here), &to), !forward.empty());
                if (forward.empty()) continue;
                back.push_back(here);
                here = forward.back();
                forward.pop_back();
                ASSERT_EQ(to.article, here);
            }
            ASSERT_LE(back.size() + forward.size(), size_t(kHistoryPlaces));
            ASSERT_EQ(h.backCount, int32_t(back.size()));
            ASSERT_EQ(h.forwardCount, int32_t(forward.size()));
        }
    }
}

}  // namespace
