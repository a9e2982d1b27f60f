#pragma once
// The single value type of the XML-RPC library: a kind and a payload that the value owns and copies deeply.
// It writes the exact XML text the service receives and reads the service's replies.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace XmlRpc {

// The numbers exactly as the text gives them; no calendar arithmetic anywhere.
struct XmlRpcDateTime {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;

    bool operator==(const XmlRpcDateTime&) const = default;
};

class XmlRpcVariant {
public:
    enum VariantKind : std::int32_t {
        KindInvalid = 0,
        KindBoolean = 1,
        KindInt = 2,
        KindDouble = 3,
        KindString = 4,
        KindDateTime = 5,
        KindBinary = 6,
        KindArray = 7,
        KindStruct = 8,
    };

    using BinaryData = std::vector<std::uint8_t>;
    using ArrayData = std::vector<XmlRpcVariant>;
    // Byte-wise order of names, the shorter first on an equal prefix.
    using StructData = std::map<std::string, XmlRpcVariant, std::less<>>;

    XmlRpcVariant() = default;
    // Only a true bool makes a boolean: pointers must not slip in through the conversion to bool.
    template <typename T>
    requires std::same_as<T, bool> XmlRpcVariant(T value) : m_payload(value) {}
    XmlRpcVariant(std::int32_t value) : m_payload(value) {}
    XmlRpcVariant(double value) : m_payload(value) {}
    XmlRpcVariant(std::string value);
    XmlRpcVariant(const char* value);
    XmlRpcVariant(const XmlRpcDateTime& value);
    XmlRpcVariant(BinaryData bytes);
    XmlRpcVariant(const std::uint8_t* bytes, std::size_t length);
    XmlRpcVariant(const XmlRpcVariant& other);
    XmlRpcVariant(XmlRpcVariant&& other) noexcept;
    XmlRpcVariant& operator=(const XmlRpcVariant& other);
    XmlRpcVariant& operator=(XmlRpcVariant&& other) noexcept;
    ~XmlRpcVariant();

    VariantKind kind() const { return static_cast<VariantKind>(m_payload.index()); }
    bool isValid() const { return kind() != KindInvalid; }

    void clear();
    void assign(const XmlRpcVariant& other);

    // An invalid value becomes the kind with an empty payload; another kind throws "type error".
    void requireType(VariantKind kind);
    // Typed access in place, after requireType: a never-set value reads as false, 0, 0.0, "", …
    bool& asBool();
    std::int32_t& asInt();
    double& asDouble();
    std::string& asString();
    XmlRpcDateTime& asDateTime();
    BinaryData& asBinary();

    // Makes the value an array of at least count elements, growing it with invalid ones.
    void requireArray(int count);
    // Throws unless the value is an array of at least count elements.
    void checkIndex(int count) const;
    XmlRpcVariant& element(int index);
    const XmlRpcVariant& element(int index) const;

    void requireStruct();
    // The member of that name, inserted as an invalid value when absent.
    XmlRpcVariant& member(std::string_view name);

    // Bytes of a string or binary value, elements of an array, members of a struct; other kinds throw.
    int count() const;

    std::string writeXml() const;
    void appendXml(std::string& text) const;
    // No less than the length of what appendXml writes, so that a text reserved to it is written without being
    // moved: a request that carries a secret leaves no copy of it behind in a freed buffer.
    std::size_t xmlLengthBound() const;
    // Reads one value element at the offset. On failure the value is invalid and the offset is unchanged.
    bool readXml(std::string_view text, std::size_t& offset);

    bool operator==(const XmlRpcVariant& other) const;

private:
    using Payload = std::variant<std::monostate, bool, std::int32_t, double, std::unique_ptr<std::string>,
        std::unique_ptr<XmlRpcDateTime>, std::unique_ptr<BinaryData>, std::unique_ptr<ArrayData>,
        std::unique_ptr<StructData>>;

    friend class XmlRpcValueReader;

    template <typename T>
    T& payloadOf(VariantKind kind);

    Payload m_payload;
};

} // namespace XmlRpc
