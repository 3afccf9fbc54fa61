/*
 * Feeds JSON text to ParseVectorShape and checks the faults it reports. A FieldContext carries the
 * file name and the current field path, and adds each fault to a vector the test owns. The
 * parameterised test takes one broken shape at a time and expects exactly one fault; the last test
 * covers several faults in one file and then a sound shape read through the same context.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/render/shape.h"

namespace tf {
namespace {

// One broken shape: the test's name, the JSON, the path of the field at fault and the exact
// message.
struct BadShape {
    std::string name;
    std::string text;
    std::string field;
    std::string what;
};

class ShapeErrors : public ::testing::TestWithParam<BadShape> {};

// Every fault names the shape's file and the field under it, in the form of every content fault.
TEST_P(ShapeErrors, NameTheFileAndTheFieldAtFault) {
    std::vector<LoadError> faults;
    // The context keeps a pointer to faults, so the vector has to outlive it.
    FieldContext c("content/art/ship.json", &faults);
    VectorShape shape;
    shape.placeholder = true;  // left alone when refused
    EXPECT_FALSE(ParseVectorShape(nlohmann::json::parse(GetParam().text), c, shape));
    EXPECT_TRUE(shape.placeholder);
    // Exactly one: a bad field must not set off further faults in the part around it. It is fatal
    // because faults[0] is read next.
    ASSERT_EQ(faults.size(), 1u) << JoinErrors(faults);
    EXPECT_EQ(faults[0].file, "content/art/ship.json");
    EXPECT_EQ(faults[0].path, GetParam().field);
    EXPECT_EQ(faults[0].message, GetParam().what);
    EXPECT_EQ(faults[0].ToString(), "content/art/ship.json " + GetParam().field + ": " + GetParam().what);
    EXPECT_TRUE(c.path.empty()) << "the reader leaves the context where it found it";
}

// The bad point sits at index 1, so a path that named only the list or its start would fail. The
// glow case has an empty circle and still expects just the colour fault, so a radius may be left
// out. Names become test names, which GoogleTest wants unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Render, ShapeErrors,
    ::testing::Values(
        BadShape{"NoParts", R"({ "part": [] })", "parts", "expected a list of parts"},
        BadShape{"PartNotAnObject", R"({ "parts": [ 3 ] })", "parts[0]", "expected an object"},
        BadShape{"BadPoint", R"({ "parts": [ { "polygon": [[0, 0], [1], [1, 1]], "fill": "#ffffff" } ] })",
                 "parts[0].polygon[1]", "expected [x, y]"},
        BadShape{"TooFewPoints", R"({ "parts": [ { "polygon": [[0, 0], [1, 0]], "fill": "#ffffff" } ] })",
                 "parts[0].polygon", "needs at least 3 points"},
        BadShape{"BadColour", R"({ "parts": [ { "circle": { "radius": 1 }, "fill": "#12345" } ] })", "parts[0].fill",
                 "expected a colour"},
        BadShape{"ZeroRadius", R"({ "parts": [ { "circle": { "radius": 0 }, "fill": "#ffffff" } ] })",
                 "parts[0].circle.radius", "expected a positive number"},
        BadShape{"GlowWithoutColour", R"({ "parts": [ { "circle": {}, "glow": { "width": 1 } } ] })",
                 "parts[0].glow.color", "expected a colour"},
        BadShape{"DrawsNothing", R"({ "parts": [ { "polyline": [[0, 0], [1, 0]] } ] })", "parts[0]",
                 "draws nothing (no fill, outline or glow)"},
        BadShape{"UnknownKind", R"({ "parts": [ { "square": 1, "fill": "#ffffff" } ] })", "parts[0]",
                 "expected one of polygon, polyline, circle, roundedRect"}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(Shape, AFileWithSeveralFaultsNamesEachAndASoundOneNone) {
    std::vector<LoadError> faults;
    FieldContext c("ship.json", &faults);
    VectorShape shape;
    EXPECT_FALSE(ParseVectorShape(nlohmann::json::parse(R"({ "parts": [
        { "circle": { "radius": -1 }, "fill": "#ffffff" },
        { "circle": { "radius": 1 }, "outline": "red" } ] })"),
                                  c, shape));
    // The reader goes on after the bad radius in part 0 and still reaches part 1; faults come in
    // file order.
    ASSERT_EQ(faults.size(), 2u) << JoinErrors(faults);
    EXPECT_EQ(JoinErrors(faults),
              "ship.json parts[0].circle.radius: expected a positive number\n"
              "ship.json parts[1].outline: expected a colour");

    // The context still adds to this same vector, so the old faults must go before the next parse
    // is judged.
    faults.clear();
    EXPECT_TRUE(ParseVectorShape(nlohmann::json::parse(R"({ "parts": [ { "circle": { "radius": 1 }, "fill": "#ffffff" } ] })"),
                                 c, shape));
    EXPECT_TRUE(faults.empty());
    // Success must also leave something to draw, not just an empty fault list.
    EXPECT_GT(shape.TriangleCount(), 0u);
}

}  // namespace
}  // namespace tf
