/*
 * Tests CXmlDocument through its public calls, mostly with tables of small documents and the
 * results expected from them. Navigation is written as a string of steps and compared with a
 * string of outcomes, which Walk produces; the other tests compare error texts and attribute
 * values directly. Each table row gets a fresh document, while the file tests load into the same
 * document again to see what a second load changes or keeps.
 */
#include "XmlDocument.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Runs navigation steps separated by blanks and tells what each gave, the same way: "E", "C" and "I" call
// FindElem, FindChildElem and IntoElem, "E:name" and "C:name" pass a name, and each gives "+" or "-". A step that
// ends with "@attribute" reads that attribute of the current child once the call succeeded and gives "[value]".
std::string Walk(CXmlDocument& document, std::string_view steps)
{
    std::string trace;
    while (!steps.empty()) {
        const std::string_view step = steps.substr(0, steps.find(' '));
        // The last step has no blank behind it, hence the minimum. For "I C:i@id" the first round
        // removes 2 characters; the second removes 6, not 7.
        steps.remove_prefix(std::min(steps.size(), step.size() + 1));
        const std::size_t at = step.find('@');
        const std::string_view call = step.substr(0, at);
        const CString name(call.size() > 2 ? call.substr(2) : std::string_view());
        // A bare "E" or "C" passes null, which asks for an element of any name. The pointer refers
        // into name, which therefore has to live until the call is made.
        const char16_t* const requested = call.size() > 2 ? name.GetString() : nullptr;
        BOOL found = FALSE;
        if (call.front() == 'E')
            found = document.FindElem(requested);
        else if (call.front() == 'C')
            found = document.FindChildElem(requested);
        else
            found = document.IntoElem();
        if (!trace.empty())
            trace += ' ';
        // A failed step gives "-" even when it asks for an attribute, so a trace never shows a
        // value left from an earlier step.
        if (!found)
            trace += '-';
        else if (at == std::string_view::npos)
            trace += '+';
        else
            trace += '[' + WideToUtf8(document.GetChildAttrib(CString(step.substr(at + 1)))) + ']';
    }
    return trace;
}

// SetDoc's result is ignored on purpose: faulty documents are walked as well.
std::string Walk(const char16_t* text, std::string_view steps)
{
    CXmlDocument document;
    document.SetDoc(text);
    return Walk(document, steps);
}

TEST(XmlDocument, WalksElementsTheWayItsCallersDo)
{
    struct Case {
        const char16_t* document;
        std::string_view steps;
        std::string_view trace;
    };
    // Searches go forward from the current place. In the first row the second "C:a" passes over b
    // and finds 3, and the third finds nothing more. "I" makes the current child the element whose
    // children are searched, so in the row with s1 and s2 a following "E:s" moves from s1 to its
    // sibling s2, and the next "C:i" starts at the first child there. A failed search keeps the
    // place: after "E:Picture" fails, "E:Other" is still found from Web.
    const Case cases[] = {
        {u"<r><a id='1'/><b id='2'/><a id='3'/></r>", "C:a@id C:a@id C:a@id", "[1] [3] -"},
        {u"<r><a id='1'/><b id='2'/><a id='3'/></r>", "C@id C@id C@id C@id", "[1] [2] [3] -"},
        {u"<r/>", "E E C", "+ - -"},
        {u"<r/>", "I", "-"},
        {u"<r>\n  <s id='s1'><i id='x'/><i id='y'/></s>\n  <s id='s2'><i id='z'/></s>\n</r>",
            "C:s@id I C:i@id C:i@id C:i@id E:s C:i@id C:i@id", "[s1] + [x] [y] - + [z] -"},
        // A task list: its sections are read in order, and one that stands before the last one read is passed over.
        {u"<ads><Picture><item url='p'/></Picture><Web><item url='w'/></Web><Other/></ads>",
            "C:Web I C:item@url E:Picture E:Other", "+ + [w] - +"},
        // Nothing but start tags makes an element.
        {u"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY><!-- > --><!ATTLIST r id CDATA #IMPLIED>]>\n"
         u"<r>text<!-- <x id='c'/> --><![CDATA[<x id='d'/>]]><?pi <x id='p'/>?><x id='yes'/></r>",
            "C@id C@id", "[yes] -"},
        // A requested name may go on after the element's name with a blank, '=', '/', '[' or ']'.
        {u"<r><item id='1'/><items id='2'/></r>", "C:item@id C:item@id", "[1] -"},
        {u"<r><item id='1'/></r>", "C:item/more@id", "[1]"},
        {u"<r><item id='1'/></r>", "C:item[2]@id", "[1]"},
        {u"<r><item id='1'/></r>", "C:ite", "-"},
        {u"<r><item id='1'/></r>", "C:Item", "-"},
        // Empty elements: the slash must follow the name, a blank or a quote.
        {u"<r><a/><a /><a x='1'/><b id='b'/></r>", "C:b@id", "[b]"},
        {u"<r><a b/><c id='c'/></r>", "C:c", "-"},
        {u"<r><a b/><c id='c'/></r>", "C:a I C:c@id", "+ + [c]"},
        // Faulty documents are still walked as far as their tags allow.
        {u"<a><b id='b'></a>", "C:b@id", "[b]"},
        {u"<r><a id='1'>", "C@id C", "[1] -"},
        {u"<r></x><a id='1'/></r>", "C@id", "[1]"},
        {u"<r><a id='1'><b></c></a><a id='2'/></r>", "C:a@id C:a@id", "[1] [2]"},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, so the message has to name the
    // document and the steps.
    for (const Case& c : cases)
        EXPECT_EQ(c.trace, Walk(c.document, c.steps)) << WideToUtf8(c.document) << "\n" << c.steps;
}

TEST(XmlDocument, ReportsTheFirstErrorWithItsOffset)
{
    struct Case {
        const char16_t* document;
        const char16_t* error;
    };
    // The offset's base depends on the message. A start tag is given by its '<', but an end tag
    // that matches nothing by its '/': in "<a><b></a>" the end tag begins at 6 and is reported at
    // 7. Unterminated markup is given by its '<', and incorrect markup by the offending character,
    // as in "<a><!x></a>", where the 'x' is at 5.
    const Case cases[] = {
        {u"<a>x<b/>&amp;</a>", u""},
        {u"\uFEFF<a/>", u""},
        {u"<a><b></b[1]></a>", u""},
        {u"", u"Empty document"},
        {u"<a><b></a>", u"End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        {u"<a></b></a>", u"No start tag for end tag 'b' at offset 4"},
        {u"<a><b>", u"Element 'b' at offset 3 not ended"},
        {u"<a b/>", u"Element 'a' at offset 0 not ended"},
        {u"<a/><b/>", u"Root element has sibling"},
        {u"text", u"No root element"},
        {u"<!-- only -->", u"No root element"},
        {u"<a>< b</a>", u"Incorrect tag name character at offset 4"},
        {u"<a><", u"Incorrect tag name character at offset 4"},
        {u"<a><!x></a>", u"Incorrect ! tag at offset 5"},
        {u"<a><!-x></a>", u"Incorrect comment tag at offset 6"},
        {u"<a><![x[]]></a>", u"Incorrect tag at offset 6"},
        {u"<a><!-- x", u"Comment at offset 3 unterminated"},
        {u"<a><![CDATA[x]]", u"CDATA Section at offset 3 unterminated"},
        {u"<a><?pi ?", u"Processing instruction at offset 3 unterminated"},
        {u"<!DOCTYPE a [<!ELEMENT a ANY>", u"Doctype at offset 0 unterminated"},
        {u"<!DOCTYPE a [<!-- x >", u"Doctype at offset 0 unterminated"},
        {u"<a></a", u"Element end tag at offset 3 unterminated"},
        {u"<a x=\"1>\"", u"Element tag at offset 0 unterminated"},
        // Only the first error counts.
        {u"<a></b><c>", u"No start tag for end tag 'b' at offset 4"},
        // Offsets count UTF-16 units: the emoji takes two.
        {u"<r>\U0001F600</x></r>", u"No start tag for end tag 'x' at offset 6"},
    };
    for (const Case& c : cases) {
        CXmlDocument document;
        // An empty expected error stands for a well-formed document, for which SetDoc has to
        // return TRUE.
        EXPECT_EQ(*c.error == 0, document.SetDoc(c.document) == TRUE) << WideToUtf8(c.document);
        EXPECT_EQ(CString(c.error), document.GetError()) << WideToUtf8(c.document);
    }
}

TEST(XmlDocument, ReadsAttributesAndDecodesReferences)
{
    struct Case {
        const char16_t* startTag;
        const char16_t* name;
        const char16_t* value;
    };
    // Names must match whole, so xx is not x, and the first of two equal names wins. Decoding is
    // done once: "&amp;lt;" gives "&lt;" and is not read again. What cannot be decoded stays as
    // written. In "&#000065;" the ';' is the seventh character after the '#', which is still
    // accepted; one more zero makes it the eighth. 0x1F600 keeps its low 16 bits, 0xF600, whereas
    // 65536 would leave 0 and is treated like "&#0;".
    const Case cases[] = {
        {u"<a x=\"1\"/>", u"x", u"1"},
        {u"<a x='1'/>", u"x", u"1"},
        {u"<a x=1 y=2>", u"x", u"1"},
        {u"<a\n x = \"1\"\t/>", u"x", u"1"},
        {u"<a xx='1' x='2'/>", u"x", u"2"},
        {u"<a x='1' x='2'/>", u"x", u"1"},
        {u"<a b c='3'/>", u"c", u"3"},
        {u"<a x='1'/>", u"y", u""},
        {u"<a x='a>b' y='\"'/>", u"y", u"\""},
        {u"<a x='say \"hi\"'/>", u"x", u"say \"hi\""},
        {u"<a 名=\"值\"/>", u"名", u"值"},
        {u"<a x='&lt;&amp;&gt;&apos;&quot;'/>", u"x", u"<&>'\""},
        {u"<a x='1&#x41;2'/>", u"x", u"1A2"},
        {u"<a x='&#65;&#x4e2d;&#x4E2D;'/>", u"x", u"A中中"},
        {u"<a x='&#0;&foo;&#;&#x;&#12a;&#X41;'/>", u"x", u"&#0;&foo;&#;&#x;&#12a;&#X41;"},
        // The ';' may come at most seven characters after the '#'; the number's low 16 bits give the character.
        {u"<a x='&#x0FFFD;&#000065;&#0000065;'/>", u"x", u"\uFFFDA&#0000065;"},
        {u"<a x='&#x1F600;&#65536;'/>", u"x", u"\uF600&#65536;"},
        {u"<a x='&&lt;&amp;lt;'/>", u"x", u"&<&lt;"},
        // A reference must lie inside the value.
        {u"<a x='&amp' y=';'/>", u"x", u"&amp"},
    };
    for (const Case& c : cases) {
        CXmlDocument document;
        document.SetDoc(c.startTag);
        // Position 1 is the first element, since record 0 stands for the document. It exists even
        // where the start tag is never closed, so SetDoc's result does not matter here.
        EXPECT_EQ(CString(c.value), document.GetAttribAt(1, c.name)) << WideToUtf8(c.startTag);
    }
}

TEST(XmlDocument, PositionsFollowTheDocumentOrder)
{
    CXmlDocument document;
    document.SetDoc(u"<r n='1'><a n='2'><b n='3'/></a><c n='4'/></r>");
    // The numbers follow the start tags, not the nesting: b, inside a, is 3 and comes before a's
    // sibling c, which is 4.
    for (int position = 1; position <= 4; ++position)
        EXPECT_EQ(CString(std::to_string(position)), document.GetAttribAt(position, u"n"));
    // The document's own record, positions outside the table and a null name all give an empty
    // string instead of failing.
    EXPECT_TRUE(document.GetAttribAt(0, u"n").IsEmpty());
    EXPECT_TRUE(document.GetAttribAt(5, u"n").IsEmpty());
    EXPECT_TRUE(document.GetAttribAt(-1, u"n").IsEmpty());
    EXPECT_TRUE(document.GetAttribAt(1, nullptr).IsEmpty());
    EXPECT_TRUE(document.GetChildAttrib(u"n").IsEmpty()) << "no current child";
}

TEST(XmlDocument, LoadsUtf8FilesAndReportsTheConversion)
{
    const mlt::test::CTempFolder folder;
    const CString path = folder.File(u"Mirelto.xml");
    // A byte-order mark is a text token before the root element.
    mlt::test::WriteFileBytes(path, "\xEF\xBB\xBF<r><WebSite RegisterURL='\xE4\xB8\xAD'/></r>");
    CXmlDocument document;
    document.SetDoc(nullptr);
    EXPECT_TRUE(document.Load(path));
    // A successful Load leaves the conversion counts in the error text, so that text being
    // non-empty does not mean failure. The byte-order mark and the Chinese character take three
    // bytes each and become one unit each: 38 - 2 - 2 = 34.
    EXPECT_EQ(CString(u"38 bytes to 34 wide chars"), document.GetError());
    EXPECT_EQ("[中]", Walk(document, "C:WebSite@RegisterURL"));

    mlt::test::WriteFileBytes(path, "<a><b/>");
    EXPECT_FALSE(document.Load(path));
    // A parse error is added behind the conversion counts.
    EXPECT_EQ(CString(u"7 bytes to 7 wide chars, Element 'a' at offset 0 not ended"), document.GetError());
}

TEST(XmlDocument, AFileThatCannotBeReadLeavesThePreviousDocument)
{
    const mlt::test::CTempFolder folder;
    CXmlDocument document;
    document.SetDoc(u"<r><a id='kept'/></r>");
    // Only the error text changes when the file cannot be read; the elements of the earlier
    // document can still be walked afterwards.
    EXPECT_FALSE(document.Load(folder.File(u"missing.xml")));
    EXPECT_EQ(CString(u"No such file or directory"), document.GetError());
    EXPECT_FALSE(document.Load(folder.Path()));
    EXPECT_EQ(CString(u"Is a directory"), document.GetError());
    EXPECT_EQ("[kept]", Walk(document, "C@id"));
}

TEST(XmlDocument, DeepAndBrokenDocumentsParseInOnePass)
{
    // Each level is closed by a stray "</x>" followed by its proper end tag. Comparing every stray
    // tag with all the elements open around it would take about five billion steps, which would
    // show as a very slow run, and a parser that recursed for each level could exhaust the stack.
    constexpr int kDepth = 100000;
    std::u16string deep;
    for (int k = 0; k < kDepth; ++k)
        deep += u"<e>";
    deep += u"<leaf id='down'/>";
    for (int k = 0; k < kDepth; ++k)
        deep += u"</x></e>";
    CXmlDocument document;
    EXPECT_FALSE(document.SetDoc(deep.c_str()));
    CString expected;
    // The opening tags take 3 * kDepth characters and the leaf 17, so the first "</x>" begins at 3
    // * kDepth + 17 and its '/' is one further.
    expected.Format(u"No start tag for end tag 'x' at offset %d", 3 * kDepth + 18);
    EXPECT_EQ(expected, document.GetError());
    // The leaf's start tag follows kDepth others, which puts it at position kDepth + 1.
    EXPECT_EQ(CString(u"down"), document.GetAttribAt(kDepth + 1, u"id"));
}

} // namespace
