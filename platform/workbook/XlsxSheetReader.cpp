#include "platform/workbook/XlsxSheetReader.h"

#include "platform/workbook/ExcelNumberFormats.h"
#include "platform/workbook/XlsxPackage.h"

#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <vector>

namespace {

constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";

bool LoadXml(const XlsxPackage& package, const std::string& part, pugi::xml_document& doc)
{
    std::string bytes;
    return package.Read(part, bytes) &&
           doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
}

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
    pugi::xml_document workbook, rels;
    if (!LoadXml(package, kWorkbookPart, workbook) || !LoadXml(package, kWorkbookRels, rels))
        return false;
    const pugi::xml_node book = workbook.child("workbook");
    parts.date1904 = IsTrue(book.child("workbookPr").attribute("date1904"));
    const pugi::xml_node first = book.child("sheets").child("sheet");
    const char* id = first.attribute("r:id").value();
    for (const pugi::xml_node rel : rels.child("Relationships").children("Relationship")) {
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

// The text of a string item: its <t>, or its rich-text runs joined; phonetic runs are skipped.
QString ItemText(const pugi::xml_node& item)
{
    std::string text = item.child("t").text().get();
    for (const pugi::xml_node run : item.children("r"))
        text += run.child("t").text().get();
    return QString::fromStdString(text);
}

bool ReadSharedStrings(const XlsxPackage& package, const std::string& part, std::vector<QString>& strings)
{
    if (part.empty() || !package.Has(part))
        return true;
    pugi::xml_document doc;
    if (!LoadXml(package, part, doc))
        return false;
    for (const pugi::xml_node si : doc.child("sst").children("si"))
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
    pugi::xml_document doc;
    if (!LoadXml(package, part, doc))
        return false;
    const pugi::xml_node styles = doc.child("styleSheet");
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

WorkbookCell ReadCell(const pugi::xml_node& c, const SheetContext& context)
{
    WorkbookCell cell;
    const std::string type = c.attribute("t").value();
    const pugi::xml_node value = c.child("v");
    if (type == "inlineStr") {
        cell.kind = CellKind::Text;
        cell.text = ItemText(c.child("is"));
    } else if (!value) {
        return cell;
    } else if (type == "s") {
        const size_t index = size_t(value.text().as_ullong(~0ULL));
        cell.kind = CellKind::Text;
        cell.text = index < context.strings.size() ? context.strings[index] : QString();
    } else if (type == "str" || type == "d") {
        cell.kind = CellKind::Text;
        cell.text = QString::fromUtf8(value.text().get());
    } else if (type == "b") {
        cell.kind = CellKind::Boolean;
        cell.number = value.text().as_int() ? 1 : 0;
    } else if (type == "e") {
        cell.kind = CellKind::Error;
        cell.text = QString::fromUtf8(value.text().get());
    } else {
        cell.kind = CellKind::Number;
        cell.number = value.text().as_double();
        const size_t style = size_t(c.attribute("s").as_uint());
        if (style < context.cellStyles.size()) {
            cell.isDate = context.cellStyles[style].isDate;
            cell.numberFormat = context.cellStyles[style].numberFormat;
        }
    }
    return cell;
}

bool ReadCells(const XlsxPackage& package, const std::string& part, const SheetContext& context,
               WorkbookSheet& sheet)
{
    pugi::xml_document doc;
    if (!LoadXml(package, part, doc))
        return false;
    const pugi::xml_node data = doc.child("worksheet").child("sheetData");
    int row = -1;
    for (const pugi::xml_node r : data.children("row")) {
        // Rows and cells without a reference follow the one before them.
        const int number = r.attribute("r").as_int(row + 2);
        if (number < 1 || number > WorkbookSheet::kMaxRows)
            return false;
        row = number - 1;
        int column = -1;
        for (const pugi::xml_node c : r.children("c")) {
            int cellRow = row, cellColumn = column + 1;
            if (const pugi::xml_attribute ref = c.attribute("r");
                ref && !ParseReference(ref.value(), cellRow, cellColumn))
                return false;
            if (cellColumn >= WorkbookSheet::kMaxColumns)
                return false;
            column = cellColumn;
            sheet.Set(cellRow, cellColumn, ReadCell(c, context));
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
