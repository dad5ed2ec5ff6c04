#include "platform/workbook/XlsxSheetReader.h"

#include "platform/workbook/ExcelNumberFormats.h"
#include "platform/workbook/XlsxPackage.h"

#include <charconv>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";

// A part parsed in place: the document points into the bytes, so both live together. A text that
// is an element's first content is kept in the element, not in a node of its own: a sheet has one
// per cell.
struct XmlPart {
    std::string bytes;
    pugi::xml_document doc;

    bool Load(const XlsxPackage& package, const std::string& name)
    {
        return package.Read(name, bytes) &&
               doc.load_buffer_inplace(bytes.data(), bytes.size(),
                                       pugi::parse_default | pugi::parse_ws_pcdata_single |
                                           pugi::parse_embed_pcdata);
    }
};

// "worksheets/sheet1.xml" relative to xl/, or "/xl/worksheets/sheet1.xml" from the root.
std::string PartPath(const std::string& target)
{
    if (!target.empty() && target.front() == '/')
        return target.substr(1);
    return "xl/" + target;
}

bool IsTrue(const pugi::xml_attribute& a)
{
    return a && (std::strcmp(a.value(), "1") == 0 || std::strcmp(a.value(), "true") == 0);
}

struct BookParts {
    std::string sheet;
    std::string sharedStrings;
    std::string styles;
    bool date1904 = false;
};

bool FindParts(const XlsxPackage& package, BookParts& parts)
{
    XmlPart workbook, rels;
    if (!workbook.Load(package, kWorkbookPart) || !rels.Load(package, kWorkbookRels))
        return false;
    const pugi::xml_node book = workbook.doc.child("workbook");
    parts.date1904 = IsTrue(book.child("workbookPr").attribute("date1904"));
    const pugi::xml_node first = book.child("sheets").child("sheet");
    const char* id = first.attribute("r:id").value();
    for (const pugi::xml_node rel : rels.doc.child("Relationships").children("Relationship")) {
        const std::string type = rel.attribute("Type").value();
        const std::string target = PartPath(rel.attribute("Target").value());
        if (*id && std::strcmp(rel.attribute("Id").value(), id) == 0)
            parts.sheet = target;
        else if (type.ends_with("/sharedStrings"))
            parts.sharedStrings = target;
        else if (type.ends_with("/styles"))
            parts.styles = target;
    }
    return !parts.sheet.empty();
}

// Compared in place: element names are short, a library call would cost more than the loop.
bool NameIs(const char* name, const char* wanted)
{
    for (; *wanted && *name == *wanted; ++name, ++wanted) {
    }
    return *name == *wanted;
}

// A one-letter name, compared in place: the cells' attributes and children are all such.
bool NameIs(const char* name, char wanted)
{
    return name[0] == wanted && name[1] == '\0';
}

// The text of a string item: its <t>, or its rich-text runs joined; phonetic runs are skipped.
QString ItemText(const pugi::xml_node& item)
{
    const pugi::xml_node first = item.first_child();
    if (first && !first.next_sibling() && NameIs(first.name(), 't'))
        return QString::fromUtf8(first.text().get()); // the common case: one plain <t>
    std::string text = item.child("t").text().get();
    for (const pugi::xml_node run : item.children("r"))
        text += run.child("t").text().get();
    return QString::fromStdString(text);
}

bool ReadSharedStrings(const XlsxPackage& package, const std::string& part, std::vector<QString>& strings)
{
    if (part.empty() || !package.Has(part))
        return true;
    XmlPart sst;
    if (!sst.Load(package, part))
        return false;
    for (const pugi::xml_node si : sst.doc.child("sst").children("si"))
        strings.push_back(ItemText(si));
    return true;
}

struct CellStyle {
    bool isDate = false;
    int numberFormat = 0;
};

// Per cell style (the s attribute): its number format and whether that shows a date.
bool ReadCellStyles(const XlsxPackage& package, const std::string& part, std::vector<CellStyle>& cellStyles)
{
    if (part.empty() || !package.Has(part))
        return true;
    XmlPart stylesPart;
    if (!stylesPart.Load(package, part))
        return false;
    const pugi::xml_node styles = stylesPart.doc.child("styleSheet");
    std::map<int, QString> codes;
    for (const pugi::xml_node f : styles.child("numFmts").children("numFmt"))
        codes[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
    for (const pugi::xml_node xf : styles.child("cellXfs").children("xf")) {
        const int id = xf.attribute("numFmtId").as_int();
        const auto code = codes.find(id);
        cellStyles.push_back(
            {ExcelNumberFormats::IsDateFormat(id, code == codes.end() ? QString() : code->second), id});
    }
    return true;
}

// "AB12" → column 27 (from 0) and row 11 (from 0); false when it is not a cell reference.
bool ParseReference(const char* ref, int& row, int& column)
{
    long long c = 0, r = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        c = c * 26 + (*p - 'A' + 1);
        if (c > WorkbookSheet::kMaxColumns)
            return false;
    }
    if (p == ref)
        return false;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        r = r * 10 + (*p - '0');
        if (r > WorkbookSheet::kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    column = int(c - 1);
    return true;
}

struct SheetContext {
    const std::vector<QString>& strings;
    const std::vector<CellStyle>& cellStyles;
};

// What a <c> element says, gathered in one walk over its attributes and one look for the child
// its type reads: a sheet of a hundred thousand rows has half a million of them.
struct CellXml {
    const char* ref = nullptr;
    std::string_view type;
    unsigned style = 0;
    pugi::xml_node value;
    pugi::xml_node inlineString;
    bool hasValue = false; // kept beside the node: each test of a node is a call into pugixml
};

CellXml ReadCellXml(const pugi::xml_node& c)
{
    CellXml xml;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (NameIs(name, 'r'))
            xml.ref = a.value();
        else if (NameIs(name, 't'))
            xml.type = a.value();
        else if (NameIs(name, 's'))
            xml.style = a.as_uint();
    }
    // Only the child the cell's type reads is looked for.
    if (xml.type == "inlineStr") {
        xml.inlineString = c.child("is");
    } else {
        xml.value = c.child("v");
        xml.hasValue = bool(xml.value);
    }
    return xml;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A shared string's index: plain digits read in place, anything else the way pugixml reads it.
size_t StringIndex(const char* text, const pugi::xml_node& value)
{
    size_t index = 0;
    const char* p = text;
    for (; IsDigit(*p) && p - text < 18; ++p)
        index = index * 10 + size_t(*p - '0');
    return p != text && *p == '\0' ? index : size_t(value.text().as_ullong(~0ULL));
}

// A number as Excel writes it (digits, a point, an exponent) read by from_chars, which rounds
// as strtod does; anything else (spaces, hex, "inf", out of range) the way pugixml reads it.
double NumberValue(const char* text, const pugi::xml_node& value)
{
    if (IsDigit(text[0]) || (text[0] == '-' && IsDigit(text[1]))) {
        const char* end = text + std::strlen(text);
        double number = 0;
        const std::from_chars_result read = std::from_chars(text, end, number);
        if (read.ec == std::errc() && read.ptr == end)
            return number;
    }
    return value.text().as_double();
}

WorkbookCell ReadCell(const CellXml& xml, const SheetContext& context)
{
    WorkbookCell cell;
    const std::string_view type = xml.type;
    if (type == "inlineStr") {
        cell.kind = CellKind::Text;
        cell.text = ItemText(xml.inlineString);
        return cell;
    }
    if (!xml.hasValue)
        return cell;
    const char* text = xml.value.child_value(); // what xml_text::get gives, in one call
    if (type == "s") {
        const size_t index = StringIndex(text, xml.value);
        cell.kind = CellKind::Text;
        if (index < context.strings.size())
            cell.text = context.strings[index]; // shares the string: one count up, no copy
    } else if (type == "str" || type == "d") {
        cell.kind = CellKind::Text;
        cell.text = QString::fromUtf8(text);
    } else if (type == "b") {
        cell.kind = CellKind::Boolean;
        cell.number = xml.value.text().as_int() ? 1 : 0;
    } else if (type == "e") {
        cell.kind = CellKind::Error;
        cell.text = QString::fromUtf8(text);
    } else {
        cell.kind = CellKind::Number;
        cell.number = NumberValue(text, xml.value);
        if (xml.style < context.cellStyles.size()) {
            cell.isDate = context.cellStyles[xml.style].isDate;
            cell.numberFormat = context.cellStyles[xml.style].numberFormat;
        }
    }
    return cell;
}

bool ReadCells(const XlsxPackage& package, const std::string& part, const SheetContext& context,
               WorkbookSheet& sheet)
{
    XmlPart sheetPart;
    if (!sheetPart.Load(package, part))
        return false;
    const pugi::xml_node data = sheetPart.doc.child("worksheet").child("sheetData");
    int row = -1;
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (!NameIs(r.name(), "row"))
            continue;
        // Rows and cells without a reference follow the one before them.
        const int number = r.attribute("r").as_int(row + 2);
        if (number < 1 || number > WorkbookSheet::kMaxRows)
            return false;
        row = number - 1;
        int column = -1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!NameIs(c.name(), 'c'))
                continue;
            const CellXml xml = ReadCellXml(c);
            int cellRow = row, cellColumn = column + 1;
            if (xml.ref && !ParseReference(xml.ref, cellRow, cellColumn))
                return false;
            if (cellColumn >= WorkbookSheet::kMaxColumns)
                return false;
            column = cellColumn;
            sheet.Set(cellRow, cellColumn, ReadCell(xml, context));
        }
    }
    return true;
}

} // namespace

bool XlsxSheetReader::Read(const QString& path, WorkbookSheet& sheet, bool& date1904)
{
    const std::unique_ptr<XlsxPackage> package = XlsxPackage::Open(path);
    BookParts parts;
    if (!package || !FindParts(*package, parts))
        return false;
    std::vector<QString> strings;
    std::vector<CellStyle> cellStyles;
    if (!ReadSharedStrings(*package, parts.sharedStrings, strings) ||
        !ReadCellStyles(*package, parts.styles, cellStyles))
        return false;
    date1904 = parts.date1904;
    return ReadCells(*package, parts.sheet, SheetContext{strings, cellStyles}, sheet);
}
