// Face data: feature records and crops up, names, confirmations and deletions, and the recognition results.

#include "Md5.h"
#include "SignInState.h"
#include "WebServiceAnswers.h"
#include "WebServiceClient.h"
#include "WebServiceParams.h"

#include <algorithm>

using XmlRpc::XmlRpcVariant;

namespace {

// A full method name outside the "mirelto.client." family, so it must go through CallMethod; Call
// would put that prefix in front of it.
constexpr const char* kStarSearchMethod = "mirelto.bar.search";
// A face's token covers the head of its feature record's slot (the jets and landmarks); a shorter record
// counts as followed by the slot's zeros.
constexpr std::size_t kStarSearchTokenBytes = 10250;

// Digests exactly kStarSearchTokenBytes whatever the record's size: of 12000 bytes the first 10250
// count, while 8000 bytes are followed by 2250 zeros.
std::string StarSearchToken(const std::vector<std::uint8_t>& features)
{
    // Starting from zeros supplies the padding; the smaller of the two sizes below keeps the copy
    // inside both buffers.
    std::vector<std::uint8_t> head(kStarSearchTokenBytes, 0);
    std::copy_n(features.begin(), std::min(features.size(), head.size()), head.begin());
    return Md5Digest().hexDigest(head.data(), head.size());
}

} // namespace

// An empty list ends here without a call, but a list whose boxes are all flat still reaches the
// service, then without "vectors". Because flat boxes are dropped, an element's place in the
// request may differ from its place in items.
int CWebServiceClient::UploadFaceVectors(const std::vector<FaceVectorItem>& items, std::vector<FaceVectorIdRecord>& ids)
{
    if (items.empty())
        return kCallDone;
    // A flat box is no face: it is left out, without a gap, and the call is made even when none is left.
    std::vector<const FaceVectorItem*> faces;
    for (const FaceVectorItem& item : items) {
        // One equal pair of coordinates is enough to drop a box: (10, 10) to (10, 50) has no
        // width. A box with its corners swapped passes. The kept pointers lead into items, which
        // outlives the call.
        if (item.x1 != item.x2 && item.y1 != item.y2)
            faces.push_back(&item);
    }
    XmlRpcVariant params = SignedParams();
    // The comparison turns the flag into a bool, so the member is sent as a boolean and not as a
    // number.
    params.member("trainflg") = g_trainFlag != 0;
    SetArrayMember(params, "vectors", faces, [](XmlRpcVariant& element, const FaceVectorItem* face) {
        element.member("gid") = face->gid;
        element.member("xpos") = face->x1;
        element.member("ypos") = face->y1;
        element.member("piclastchangetime") = face->changeTime;
        element.member("xpos2") = face->x2;
        element.member("ypos2") = face->y2;
        element.member("vector") = XmlRpcVariant(face->features);
    });
    return Call("uploadpvector", params, FaultRoute::LogOnly,
        [&ids](XmlRpcVariant& answer) { ReadFaceVectorIds(answer, ids); });
}

int CWebServiceClient::TrainFaceVectors(
    const std::vector<TrainRequestItem>& items, std::vector<PersonIdRecord>& persons)
{
    // Returns before persons is touched, so the caller's list keeps what it held.
    if (items.empty())
        return kCallDone;
    XmlRpcVariant params = SignedParams();
    SetArrayMember(params, "trains", items, [](XmlRpcVariant& element, const TrainRequestItem& item) {
        XmlRpcValueSetUtf8(element.member("vid"), item.vectorId);
        XmlRpcValueSetUtf8(element.member("personname"), item.personName);
    });
    return Call("trainpvector", params, FaultRoute::LogOnly,
        [&persons](XmlRpcVariant& answer) { ReadPersonIds(answer, persons); });
}

// Adds a fourth outcome to the usual three: 1 means ask again. A finished run gives 0, which
// equals kCallDone, so a caller must not take 1 for an error.
int CWebServiceClient::GetRecognition(bool getAll, std::vector<RecognitionResult>& results)
{
    XmlRpcVariant params = SignedParams();
    params.member("getall") = getAll;
    bool running = false;
    const int result = Call("getrecog", params, FaultRoute::LogOnly,
        [&](XmlRpcVariant& answer) { running = ReadRecognition(answer, results); });
    // Has to come before running is looked at: after a failure running is still false and would be
    // reported as 0, a finished recognition.
    if (result != kCallDone)
        return result;
    return running ? 1 : 0;
}

int CWebServiceClient::IsTraining(std::int32_t& training)
{
    // The bool becomes 1 or 0 for the caller; an answer that raises a type error gives kCallFault
    // and leaves training alone.
    return Call("istrain", SignedParams(), FaultRoute::LogOnly,
        [&training](XmlRpcVariant& answer) { training = answer.asBool() ? 1 : 0; });
}

int CWebServiceClient::ConfirmRecognition(const std::vector<ConfirmItem>& items)
{
    if (items.empty())
        return kCallDone;
    XmlRpcVariant params = SignedParams();
    // Here "vids" holds structs of a vector id and its check value, whereas DeleteVectors sends
    // bare strings under the same member name.
    SetArrayMember(params, "vids", items, [](XmlRpcVariant& element, const ConfirmItem& item) {
        XmlRpcValueSetUtf8(element.member("vid"), item.vectorId);
        element.member("check") = item.check;
    });
    return Call("confirmrecog", params, FaultRoute::LogOnly, {});
}

int CWebServiceClient::UploadFaceImages(const std::vector<FaceImageItem>& items)
{
    if (items.empty())
        return kCallDone;
    XmlRpcVariant params = SignedParams();
    SetArrayMember(params, "faces", items, [](XmlRpcVariant& element, const FaceImageItem& item) {
        XmlRpcValueSetUtf8(element.member("vid"), item.vectorId);
        element.member("faceimage") = XmlRpcVariant(item.image);
    });
    return Call("uploadface", params, FaultRoute::LogOnly, {});
}

int CWebServiceClient::DeleteVectors(const std::vector<CString>& vectorIds)
{
    if (vectorIds.empty())
        return kCallDone;
    XmlRpcVariant params = SignedParams();
    SetArrayMember(params, "vids", vectorIds,
        [](XmlRpcVariant& element, const CString& vectorId) { XmlRpcValueSetUtf8(element, vectorId); });
    return Call("delvector", params, FaultRoute::LogOnly, {});
}

int CWebServiceClient::DeleteFaceName(std::int32_t personId)
{
    // 0 stands for no person, so there is no name to delete and the request counts as done.
    if (personId == 0)
        return kCallDone;
    XmlRpcVariant params = SignedParams();
    params.member("id") = personId;
    return Call("deletefacename", params, FaultRoute::LogOnly, {});
}

// Builds its struct without the version and the authentication string that the signed calls send.
// Unusable faces are skipped while the list is built, and whether a call is made is decided only
// afterwards.
int CWebServiceClient::SearchStars(const StarSearchRequest& request, std::string& sessionId)
{
    XmlRpcVariant search;
    search.member("searchid") = request.searchId;
    // The three members all carry the same picture path.
    for (const char* name : {"htmlurl", "imgurl", "imgpath"})
        XmlRpcValueSetUtf8(search.member(name), request.picturePath);
    XmlRpcVariant& vectors = search.member("vectors");
    // Makes the member an array before the first element is written.
    vectors.requireArray(0);
    int sent = 0;
    for (const StarSearchFace& face : request.faces) {
        if (face.features.empty() || face.crop.empty())
            continue;
        // sent advances only for faces that are used, which keeps the array free of gaps: if faces
        // 0 and 2 of three are usable, they become elements 0 and 1.
        XmlRpcVariant& element = vectors.element(sent++);
        XmlRpcValueSetUtf8(element.member("point1"), face.corner);
        element.member("vector") = XmlRpcVariant(face.features.data(), face.features.size());
        element.member("face") = XmlRpcVariant(face.crop.data(), face.crop.size());
        // Computed from the same record that is sent as "vector"; the record goes out whole,
        // though the token covers only its head.
        element.member("md5") = StarSearchToken(face.features);
    }
    // Unlike the empty lists above this is a failure, since there is no result page to open;
    // sessionId is not written.
    if (sent == 0)
        return kCallFailed;
    return CallMethod(kStarSearchMethod, search, FaultRoute::LogOnly,
        [&sessionId](XmlRpcVariant& answer) { sessionId = ReadStarSearchSession(answer); }, {});
}
