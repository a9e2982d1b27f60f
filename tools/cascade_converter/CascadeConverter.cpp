// Turns one trained Haar cascade in OpenCV's XML form into the number tables that the face engine compiles
// in, so that no cascade file is read at run time.
//
//   cascade_converter <cascade.xml> <symbol> <output.cpp>
//
// Only stump cascades over upright and tilted features fit the engine's built-in form; anything else is
// refused with a message rather than converted into something the builder would misread.

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct FeatureRect {
    int x, y, width, height, weight;
};

struct Feature {
    bool tilted = false;
    std::vector<FeatureRect> rects;
};

struct Stump {
    int featureIndex = 0;
    double threshold = 0;
    double leftValue = 0;
    double rightValue = 0;
};

struct Stage {
    double threshold = 0;
    std::vector<Stump> stumps;
};

struct Cascade {
    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<Stage> stages;
    std::vector<Feature> features;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

std::vector<double> Numbers(const cv::FileNode& node)
{
    std::vector<double> values;
    for (const auto& item : node)
        values.push_back(static_cast<double>(item));
    return values;
}

int WholeNumber(double value, const char* what)
{
    if (value != std::floor(value))
        Fail(std::string(what) + " is not a whole number");
    return static_cast<int>(value);
}

bool InsideWindow(const FeatureRect& r, bool tilted, int windowWidth, int windowHeight)
{
    if (r.width <= 0 || r.height <= 0 || r.y < 0 || r.x + r.width > windowWidth)
        return false;
    if (tilted)
        return r.x - r.height >= 0 && r.y + r.width + r.height <= windowHeight;
    return r.x >= 0 && r.y + r.height <= windowHeight;
}

Feature ReadFeature(const cv::FileNode& node, int windowWidth, int windowHeight)
{
    Feature feature;
    feature.tilted = !node["tilted"].empty() && static_cast<int>(node["tilted"]) != 0;
    for (const auto& rectNode : node["rects"]) {
        const std::vector<double> v = Numbers(rectNode);
        if (v.size() != 5)
            Fail("a feature rectangle needs x, y, width, height and weight");
        const FeatureRect r{WholeNumber(v[0], "rectangle x"), WholeNumber(v[1], "rectangle y"),
            WholeNumber(v[2], "rectangle width"), WholeNumber(v[3], "rectangle height"),
            WholeNumber(v[4], "rectangle weight")};
        if (!InsideWindow(r, feature.tilted, windowWidth, windowHeight))
            Fail("a feature rectangle lies outside the trained window");
        feature.rects.push_back(r);
    }
    if (feature.rects.size() != 2 && feature.rects.size() != 3)
        Fail("a feature needs two or three rectangles");
    return feature;
}

Stump ReadStump(const cv::FileNode& node, std::size_t featureCount)
{
    const std::vector<double> inner = Numbers(node["internalNodes"]);
    const std::vector<double> leaves = Numbers(node["leafValues"]);
    if (inner.size() != 4 || leaves.size() != 2 || inner[0] != 0 || inner[1] != -1)
        Fail("only one-node trees (stumps) can be converted");
    const int featureIndex = WholeNumber(inner[2], "feature index");
    if (featureIndex < 0 || static_cast<std::size_t>(featureIndex) >= featureCount)
        Fail("a stump names a feature that does not exist");
    return Stump{featureIndex, inner[3], leaves[0], leaves[1]};
}

Cascade ReadCascade(const std::string& path)
{
    cv::FileStorage storage(path, cv::FileStorage::READ);
    if (!storage.isOpened())
        Fail("cannot read " + path);
    const cv::FileNode root = storage["cascade"];
    if (root.empty() || static_cast<std::string>(root["stageType"]) != "BOOST"
        || static_cast<std::string>(root["featureType"]) != "HAAR")
        Fail(path + " is not a boosted Haar cascade");

    Cascade cascade;
    cascade.windowWidth = static_cast<int>(root["width"]);
    cascade.windowHeight = static_cast<int>(root["height"]);
    if (cascade.windowWidth <= 2 || cascade.windowHeight <= 2)
        Fail("the trained window is too small");
    for (const auto& featureNode : root["features"])
        cascade.features.push_back(ReadFeature(featureNode, cascade.windowWidth, cascade.windowHeight));
    for (const auto& stageNode : root["stages"]) {
        Stage stage;
        stage.threshold = static_cast<double>(stageNode["stageThreshold"]);
        for (const auto& treeNode : stageNode["weakClassifiers"])
            stage.stumps.push_back(ReadStump(treeNode, cascade.features.size()));
        if (stage.stumps.empty())
            Fail("a stage has no trees");
        cascade.stages.push_back(std::move(stage));
    }
    if (cascade.stages.empty() || static_cast<int>(root["stageNum"]) != static_cast<int>(cascade.stages.size()))
        Fail("the stage count does not match the stages");
    return cascade;
}

// The licence of trained data travels with it: the comment that opens the XML file.
std::string LeadingComment(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    const auto begin = content.find("<!--");
    const auto end = content.find("-->");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return {};
    std::string comment = content.substr(begin + 4, end - begin - 4);
    // The comment goes into a C++ block comment; nothing inside may close it early.
    for (auto at = comment.find("*/"); at != std::string::npos; at = comment.find("*/"))
        comment.replace(at, 2, "* /");
    return comment;
}

std::string Real(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Writes `const TYPE NAME[] = {...};` with as many values a line as fit in 120 columns.
class TableWriter {
public:
    explicit TableWriter(std::ostream& out) : m_out(out) {}

    void Write(const char* type, const char* name, const std::vector<std::string>& values)
    {
        m_out << "const " << type << " " << name << "[] = {\n";
        std::string line = "   ";
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string item = " " + values[i] + (i + 1 < values.size() ? "," : "");
            if (line.size() + item.size() > 120) {
                m_out << line << "\n";
                line = "   ";
            }
            line += item;
        }
        m_out << line << "\n};\n\n";
    }

private:
    std::ostream& m_out;
};

template <typename Range, typename Format>
std::vector<std::string> Column(const Range& range, Format format)
{
    std::vector<std::string> values;
    for (const auto& item : range)
        values.push_back(format(item));
    return values;
}

void WriteTables(const Cascade& cascade, const std::string& xmlPath, const std::string& symbol, std::ostream& out)
{
    std::vector<Stump> stumps;
    for (const auto& stage : cascade.stages)
        stumps.insert(stumps.end(), stage.stumps.begin(), stage.stumps.end());
    std::vector<std::pair<const Feature*, const FeatureRect*>> rects;
    for (const auto& stump : stumps) {
        const Feature& feature = cascade.features[stump.featureIndex];
        for (const auto& rect : feature.rects)
            rects.emplace_back(&feature, &rect);
    }
    const std::string fileName = xmlPath.substr(xmlPath.find_last_of('/') + 1);

    out << "// Generated by tools/cascade_converter from " << fileName << " of Debian's opencv-data package;\n"
        << "// do not edit. The trained data is used under the licence that came with it, reproduced here and in\n"
        << "// LICENSE beside this file:\n/*" << LeadingComment(xmlPath) << "*/\n\n"
        << "// clang-format off\n#include \"BuiltInCascades.h\"\n\nnamespace {\n\n";

    std::vector<std::string> parents;
    for (std::size_t i = 0; i < cascade.stages.size(); ++i)
        parents.push_back(std::to_string(static_cast<int>(i) - 1)); // a plain chain of stages

    const auto ofFeature = [&](auto value) {
        return Column(stumps, [&](const Stump& s) { return std::to_string(value(cascade.features[s.featureIndex])); });
    };
    const auto ofRect = [&](int FeatureRect::*field) {
        return Column(rects, [field](const auto& r) { return std::to_string(r.second->*field); });
    };

    TableWriter table(out);
    table.Write(
        "int", "kStageTrees", Column(cascade.stages, [](const Stage& s) { return std::to_string(s.stumps.size()); }));
    table.Write("double", "kStageThresholds", Column(cascade.stages, [](const Stage& s) { return Real(s.threshold); }));
    table.Write("int", "kStageParents", parents);
    table.Write("int", "kStageNexts", std::vector<std::string>(cascade.stages.size(), "-1"));
    table.Write("int", "kTreeNodes", std::vector<std::string>(stumps.size(), "1"));
    table.Write("int", "kNodeRectCounts", ofFeature([](const Feature& f) { return f.rects.size(); }));
    table.Write("int", "kNodeTilted", ofFeature([](const Feature& f) { return f.tilted ? 1 : 0; }));
    table.Write("double", "kNodeThresholds", Column(stumps, [](const Stump& s) { return Real(s.threshold); }));
    table.Write("double", "kNodeLeftValues", Column(stumps, [](const Stump& s) { return Real(s.leftValue); }));
    table.Write("double", "kNodeRightValues", Column(stumps, [](const Stump& s) { return Real(s.rightValue); }));
    table.Write("int", "kRectX", ofRect(&FeatureRect::x));
    table.Write("int", "kRectY", ofRect(&FeatureRect::y));
    table.Write("int", "kRectWidth", ofRect(&FeatureRect::width));
    table.Write("int", "kRectHeight", ofRect(&FeatureRect::height));
    table.Write("int", "kRectWeight", ofRect(&FeatureRect::weight));

    out << "} // namespace\n\n"
        << "extern const BuiltInCascade " << symbol << " = {\n"
        << "    {1, " << cascade.windowWidth << ", " << cascade.windowHeight << ", " << cascade.stages.size() << ", "
        << stumps.size() << ", " << stumps.size() << ", " << rects.size() << "},\n"
        << "    {kStageTrees, kStageThresholds, kStageParents, kStageNexts, kTreeNodes, kNodeRectCounts, kNodeTilted,\n"
        << "     kNodeThresholds, kNodeLeftValues, kNodeRightValues, kRectX, kRectY, kRectWidth, kRectHeight,\n"
        << "     kRectWeight},\n"
        << "};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: cascade_converter <cascade.xml> <symbol> <output.cpp>\n";
        return 2;
    }
    try {
        const Cascade cascade = ReadCascade(argv[1]);
        std::ofstream out(argv[3]);
        WriteTables(cascade, argv[1], argv[2], out);
        out.close();
        if (!out)
            Fail(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "cascade_converter: " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
