#include "FaceParts.h"

#include "BuiltInCascades.h"
#include "OpenCvHandles.h"

#include <algorithm>

namespace {

constexpr double kPartScaleFactor = 1.1;
constexpr int kPartMinNeighbours = 5;
// The weakest level still asks for the first few stages of the cascade.
constexpr int kStagesBelowLevels = 4;
// The face cascade frames a face with the centres of its eyes at about 37 % of the box height; candidates
// centred well above (eyebrows, hair, a cap) or below are not eyes.
constexpr double kEyeBandTop = 0.25;
constexpr double kEyeBandBottom = 0.46;

int Cut(double value)
{
    return static_cast<int>(value);
}

bool IsSeparator(const CvAvgComp& entry)
{
    return entry.rect.width == -1;
}

CvAvgComp Separator()
{
    CvAvgComp separator{};
    separator.rect.width = -1;
    return separator;
}

// The candidate with the most neighbours, the first of equal ones.
CvRect MostSupported(const std::vector<CvAvgComp>& candidates)
{
    const auto best = std::max_element(candidates.begin(), candidates.end(),
        [](const CvAvgComp& a, const CvAvgComp& b) { return a.neighbors < b.neighbors; });
    return best->rect;
}

struct EyeCandidates {
    std::vector<CvAvgComp> left;
    std::vector<CvAvgComp> right;
};

// Each side takes its candidates from the strictest level that offers one, and nothing from weaker levels.
EyeCandidates SortEyeCandidates(const std::vector<CvAvgComp>& levelList, const CvRect& face, bool givenRectangle)
{
    EyeCandidates eyes;
    bool leftOpen = true;
    bool rightOpen = true;
    for (const CvAvgComp& entry : levelList) {
        if (IsSeparator(entry)) {
            leftOpen = leftOpen && eyes.left.empty();
            rightOpen = rightOpen && eyes.right.empty();
            if (!leftOpen && !rightOpen)
                break;
            continue;
        }
        const CvRect& c = entry.rect;
        const auto u = static_cast<float>((c.x - face.x + 0.5 * c.width) / face.width);
        // The vertical centre uses the width too: the eye cascade's window is square.
        const auto v = static_cast<float>((c.y - face.y + 0.5 * c.width) / face.height);
        const EyeSide side = EyeSideOf(u, v, givenRectangle);
        if (side == EyeSide::Left && leftOpen)
            eyes.left.push_back(entry);
        else if (side == EyeSide::Right && rightOpen)
            eyes.right.push_back(entry);
    }
    return eyes;
}

// Where a mouth's point at 55 % of its height lies, as a fraction of the face height.
double MouthHeightInFace(const CvRect& mouth, const CvRect& face)
{
    return (mouth.y + 0.55 * mouth.height - face.y + 1) / face.height;
}

} // namespace

EyeSide EyeSideOf(float u, float v, bool givenRectangle)
{
    if (givenRectangle) {
        if (0.1 < u && u < 0.5)
            return EyeSide::Left;
        if (0.5 < u && u < 0.9)
            return EyeSide::Right;
        return EyeSide::None;
    }
    if (!(kEyeBandTop < v && v < kEyeBandBottom))
        return EyeSide::None;
    if (0.19 < u && u < 0.4)
        return EyeSide::Left;
    if (0.59 < u && u < 0.8)
        return EyeSide::Right;
    return EyeSide::None;
}

void DetectPartInRegion(const IplImage* picture, CvHaarClassifierCascade* cascade, const CvRect& region,
    std::vector<CvAvgComp>& levelList, std::optional<CvSize> minWindow, double sizeFactor)
{
    levelList.clear();
    // The region comes from a face box inside the picture; keep to the picture all the same.
    const int left = std::max(region.x, 0);
    const int top = std::max(region.y, 0);
    const int right = std::min(region.x + region.width, picture->width);
    const int bottom = std::min(region.y + region.height, picture->height);
    if (right <= left || bottom <= top)
        return;
    const CvRect inside{left, top, right - left, bottom - top};

    CvMat view;
    cvGetSubRect(picture, &view, inside);
    ImagePtr copy(cvCreateImage(CvSize{inside.width, inside.height}, IPL_DEPTH_8U, picture->nChannels));
    cvCopy(&view, copy.get());

    const int side = std::max(16, Cut(sizeFactor * region.width + 0.5));
    const CvSize minimum = minWindow.value_or(CvSize{side, side});
    const int levelCount = cascade->count - kStagesBelowLevels;
    MemStoragePtr storage(cvCreateMemStorage(0));
    std::vector<CvSeq*> levels(levelCount);
    HaarDetectObjectsByLevel(copy.get(), cascade, storage.get(), kPartScaleFactor, kPartMinNeighbours, 0, minimum.width,
        minimum.height, levels.data(), levelCount);

    const auto firstFound
        = std::find_if(levels.begin(), levels.end(), [](const CvSeq* level) { return level->total > 0; });
    for (auto level = firstFound; level != levels.end(); ++level) {
        for (int i = 0; i < (*level)->total; ++i) {
            CvAvgComp candidate = *reinterpret_cast<const CvAvgComp*>(cvGetSeqElem(*level, i));
            candidate.rect.x += inside.x;
            candidate.rect.y += inside.y;
            levelList.push_back(candidate);
        }
        levelList.push_back(Separator());
    }
}

CvRect MouthRegion(const CvRect& face)
{
    return CvRect{face.x, face.y + Cut(0.35 * face.height), face.width, Cut(0.65 * face.height)};
}

int ChooseEyes(const std::vector<CvAvgComp>& levelList, DetectedFace& record, bool givenRectangle)
{
    const CvRect& face = record.face;
    const EyeCandidates eyes = SortEyeCandidates(levelList, face, givenRectangle);
    if (eyes.left.empty() && eyes.right.empty())
        return 1;
    if (!eyes.left.empty())
        record.leftEye = MostSupported(eyes.left);
    if (!eyes.right.empty())
        record.rightEye = MostSupported(eyes.right);
    // One eye found: the other is put at its usual place in the face, level with the one found.
    if (eyes.left.empty()) {
        record.leftEye = record.rightEye;
        record.leftEye.x = Cut(face.x + 0.12 * face.width);
    } else if (eyes.right.empty()) {
        record.rightEye = record.leftEye;
        record.rightEye.x = Cut(face.x + face.width - 0.42 * face.width);
    }
    return 0;
}

int ChooseMouth(const std::vector<CvAvgComp>& levelList, DetectedFace& record)
{
    const CvRect& face = record.face;
    if (levelList.empty()) {
        const CvRect region = MouthRegion(face);
        const int side = Cut(0.6 * region.height + 0.5);
        record.mouth = CvRect{Cut(face.x + 0.5 * face.width - 0.5 - 0.5 * side),
            Cut(region.y + 0.48 * region.height + 0.5 - 0.5 * side), side, side};
        return 0;
    }
    // From the strictest level only: prefer a candidate low enough in the face, then the best supported one.
    CvAvgComp choice = levelList.front();
    for (auto entry = levelList.begin() + 1; entry != levelList.end() && !IsSeparator(*entry); ++entry) {
        if ((MouthHeightInFace(entry->rect, face) >= 0.6 && entry->neighbors > choice.neighbors)
            || MouthHeightInFace(choice.rect, face) < 0.6)
            choice = *entry;
    }
    record.mouth = choice.rect;
    return 1;
}

int LocateEyes(const IplImage* picture, DetectedFace& record, int useGivenRectangle)
{
    const bool given = useGivenRectangle != 0;
    const CvRect& face = record.face;
    HaarCascadePtr cascade = BuildEyeCascade();
    const CvRect region{face.x, face.y, face.width, Cut((given ? 0.6 : 0.55) * face.height)};
    std::vector<CvAvgComp> levelList;
    DetectPartInRegion(picture, cascade.get(), region, levelList, std::nullopt, 0.18);
    return ChooseEyes(levelList, record, given);
}

int LocateMouth(const IplImage* picture, DetectedFace& record)
{
    const CvRect& face = record.face;
    HaarCascadePtr cascade = BuildMouthCascade();
    const CvSize minWindow{Cut(std::max(15.0, 0.2 * face.width)), Cut(std::max(15.0, 0.2 * face.height))};
    std::vector<CvAvgComp> levelList;
    DetectPartInRegion(picture, cascade.get(), MouthRegion(face), levelList, minWindow, 0);
    return ChooseMouth(levelList, record);
}
