/*
 * Stores a report's design as XML and builds it again from that XML. SaveLayout writes the page,
 * then each band with its printables; LoadLayout clears the report and recreates them in the same
 * order through the report's own factory methods. Datasets are never stored themselves: they are
 * written as the name of the pipeline that leads to them and looked up by that name among the
 * pipelines the caller passes, so loading needs pipelines with the same names as saving. The write
 * and read helpers come in pairs that must agree on tags, attributes and defaults. The display
 * names at the end serve the user interface, not the file.
 */
#include "platform/report/layout.h"

#include "platform/core/exceptions.h"
#include "platform/data/db.h"

#include <QBuffer>
#include <pugixml.hpp>

#include <map>
#include <optional>
#include <sstream>

namespace korvel::report {

namespace {

// IsLayout and LoadLayout recognise a layout by this root name, so changing it would make stored
// layouts unreadable.
constexpr const char* kRoot = "KorvelReport";

// One table serves both directions: SaveLayout looks up the tag of a type, LoadLayout searches for
// the type of a tag. A band type missing here would make the at() in SaveLayout throw.
const std::map<TQRBandType, const char*>& bandTags()
{
    static const std::map<TQRBandType, const char*> m = {
        {rbTitle, "title"},           {rbPageHeader, "pageHeader"},   {rbColumnHeader, "columnHeader"},
        {rbDetail, "detail"},         {rbSubDetail, "subDetail"},     {rbGroupHeader, "groupHeader"},
        {rbGroupFooter, "groupFooter"}, {rbSummary, "summary"},       {rbPageFooter, "pageFooter"}};
    return m;
}

const char* alignTag(TAlignment a)
{
    return a == taRightJustify ? "right" : a == taCenter ? "center" : "left";
}

// Any text other than right and center reads as left, which fits writeCommon leaving the attribute
// out for left alignment.
TAlignment alignOf(const char* s)
{
    const QString t = QString::fromUtf8(s);
    return t == QLatin1String("right") ? taRightJustify : t == QLatin1String("center") ? taCenter : taLeftJustify;
}

// Indexed by the enum value when writing, and the index found is cast back when reading, so the
// order must match TQRSysDataType. The same holds for shapeTags and TQRShapeType.
const char* sysTags[] = {"date", "time", "dateTime", "pageNumber", "reportTitle", "detailNo", "pageCount"};
const char* shapeTags[] = {"rectangle", "horLine", "vertLine", "circle", "topAndBottom", "rightAndLeft"};

// The string is a temporary, but pugixml copies attribute values and text, so passing its c_str()
// within the same statement is enough.
std::string u8(const QString& s) { return s.toStdString(); }
QString qs(const char* s) { return QString::fromUtf8(s); }

// A null dataset, or one that none of the pipelines leads to, gives an empty name, which datasetOf
// reads as no dataset.
QString pipelineName(TDataSet* ds, const std::vector<TppDBPipeline*>& pipelines)
{
    if (!ds)
        return {};
    for (TppDBPipeline* p : pipelines)
        if (p->DataSet() == ds)
            return p->UserName;
    return {};
}

// The reverse of pipelineName, ignoring case. An empty name is a valid "none", while an unknown
// one throws, so a layout does not load with its data source silently missing. The dataset is
// opened if the pipeline asks for it.
TDataSet* datasetOf(const QString& name, const std::vector<TppDBPipeline*>& pipelines)
{
    if (name.isEmpty())
        return nullptr;
    for (TppDBPipeline* p : pipelines)
        if (p->UserName.compare(name, Qt::CaseInsensitive) == 0) {
            TDataSet* ds = p->DataSet();
            if (ds && p->OpenDataSource && !ds->Active())
                ds->Open();
            return ds;
        }
    throw Exception(QStringLiteral("O layout usa o pipeline \"%1\", que não está disponível aqui.").arg(name));
}

// Writes what all printables share. Position, size, family and point size are always written, the
// rest only when it differs from the default: a label with AutoSize on gets no autoSize attribute.
// The node is passed by value but is only a handle, so the attributes land in the document.
void writeCommon(pugi::xml_node n, const TQRPrintable* p)
{
    if (!p->Name.isEmpty())
        n.append_attribute("name") = u8(p->Name).c_str();
    n.append_attribute("left") = p->Left;
    n.append_attribute("top") = p->Top;
    n.append_attribute("width") = p->Width;
    n.append_attribute("height") = p->Height;
    n.append_attribute("font") = u8(p->Font.family()).c_str();
    n.append_attribute("size") = p->Font.pointSizeF();
    if (p->Font.bold())
        n.append_attribute("bold") = 1;
    if (p->Font.italic())
        n.append_attribute("italic") = 1;
    if (p->FontColor != Qt::black)
        n.append_attribute("color") = u8(p->FontColor.name()).c_str();
    if (p->Alignment != taLeftJustify)
        n.append_attribute("align") = alignTag(p->Alignment);
    if (!p->AutoSize)
        n.append_attribute("autoSize") = 0;
    if (p->WordWrap)
        n.append_attribute("wordWrap") = 1;
    if (!p->Enabled)
        n.append_attribute("enabled") = 0;
}

// The defaults given here must mirror what writeCommon leaves out; changing one would alter stored
// layouts that rely on it. Where p's own value is the fallback, a missing attribute keeps what the
// new printable was created with.
void readCommon(pugi::xml_node n, TQRPrintable* p)
{
    p->Name = qs(n.attribute("name").as_string());
    p->Left = n.attribute("left").as_int(p->Left);
    p->Top = n.attribute("top").as_int(0);
    p->Width = n.attribute("width").as_int(p->Width);
    p->Height = n.attribute("height").as_int(p->Height);
    if (auto f = n.attribute("font"))
        p->Font.setFamily(qs(f.as_string()));
    p->Font.setPointSizeF(n.attribute("size").as_double(8));
    p->Font.setBold(n.attribute("bold").as_bool(false));
    p->Font.setItalic(n.attribute("italic").as_bool(false));
    if (auto c = n.attribute("color"))
        p->FontColor = QColor(qs(c.as_string()));
    p->Alignment = alignOf(n.attribute("align").as_string("left"));
    p->AutoSize = n.attribute("autoSize").as_bool(true);
    p->WordWrap = n.attribute("wordWrap").as_bool(false);
    p->Enabled = n.attribute("enabled").as_bool(true);
}

// Chooses the tag by the actual type. TQRDBBarcode is tested before TQRBarcode, which it extends;
// the other way round it would be saved as a fixed text and lose its field. A type without a
// branch is not written at all.
void writePrintable(pugi::xml_node band, const TQRPrintable* p, const std::vector<TppDBPipeline*>& pipelines)
{
    pugi::xml_node n;
    if (auto* l = dynamic_cast<const TQRLabel*>(p)) {
        n = band.append_child("Label");
        n.append_attribute("caption") = u8(l->Caption).c_str();
    } else if (auto* d = dynamic_cast<const TQRDBText*>(p)) {
        n = band.append_child("DBText");
        n.append_attribute("pipeline") = u8(pipelineName(d->DataSet, pipelines)).c_str();
        n.append_attribute("field") = u8(d->DataField).c_str();
        if (!d->Mask.isEmpty())
            n.append_attribute("mask") = u8(d->Mask).c_str();
    } else if (auto* m = dynamic_cast<const TQRMemo*>(p)) {
        n = band.append_child("Memo");
        // Each line gets an element of its own, so empty lines survive and no separator is needed.
        for (const QString& line : m->Lines)
            n.append_child("Line").append_child(pugi::node_pcdata).set_value(u8(line).c_str());
    } else if (auto* s = dynamic_cast<const TQRSysData*>(p)) {
        n = band.append_child("SysData");
        n.append_attribute("data") = sysTags[s->Data];
        if (!s->Text.isEmpty())
            n.append_attribute("text") = u8(s->Text).c_str();
    } else if (auto* sh = dynamic_cast<const TQRShape*>(p)) {
        n = band.append_child("Shape");
        n.append_attribute("shape") = shapeTags[sh->Shape];
        n.append_attribute("penWidth") = sh->Pen.width();
    } else if (auto* db = dynamic_cast<const TQRDBBarcode*>(p)) {
        n = band.append_child("Barcode");
        n.append_attribute("pipeline") = u8(pipelineName(db->DataSet, pipelines)).c_str();
        n.append_attribute("field") = u8(db->DataField).c_str();
    } else if (auto* b = dynamic_cast<const TQRBarcode*>(p)) {
        n = band.append_child("Barcode");
        n.append_attribute("text") = u8(b->Text).c_str();
    } else if (auto* img = dynamic_cast<const TQRImage*>(p)) {
        n = band.append_child("Image");
        // The picture is encoded as PNG in memory and then as Base64, since raw bytes cannot stand
        // in XML text.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img->Picture.save(&buffer, "PNG");
        n.append_attribute("stretch") = img->Stretch;
        n.append_child(pugi::node_pcdata).set_value(png.toBase64().constData());
    } else {
        return;
    }
    writeCommon(n, p);
}

// Creates the printable on the band by its tag, reads what is particular to its kind and leaves
// the common part to readCommon. An unknown tag throws instead of being skipped.
void readPrintable(pugi::xml_node n, TQRBand* band, const std::vector<TppDBPipeline*>& pipelines)
{
    const QString tag = qs(n.name());
    TQRPrintable* p = nullptr;
    if (tag == QLatin1String("Label")) {
        auto* l = band->Add<TQRLabel>();
        l->Caption = qs(n.attribute("caption").as_string());
        p = l;
    } else if (tag == QLatin1String("DBText")) {
        auto* d = band->Add<TQRDBText>();
        d->DataSet = datasetOf(qs(n.attribute("pipeline").as_string()), pipelines);
        d->DataField = qs(n.attribute("field").as_string());
        d->Mask = qs(n.attribute("mask").as_string());
        p = d;
    } else if (tag == QLatin1String("Memo")) {
        auto* m = band->Add<TQRMemo>();
        for (pugi::xml_node line : n.children("Line"))
            m->Lines << qs(line.child_value());
        p = m;
    } else if (tag == QLatin1String("SysData")) {
        auto* s = band->Add<TQRSysData>();
        const QString d = qs(n.attribute("data").as_string("date"));
        // The position of the tag is the enum value: "pageNumber" is at index 3. An unknown tag
        // leaves Data as the constructor set it.
        for (int i = 0; i < int(std::size(sysTags)); ++i)
            if (d == QLatin1String(sysTags[i]))
                s->Data = TQRSysDataType(i);
        s->Text = qs(n.attribute("text").as_string());
        p = s;
    } else if (tag == QLatin1String("Shape")) {
        auto* sh = band->Add<TQRShape>();
        const QString d = qs(n.attribute("shape").as_string("rectangle"));
        for (int i = 0; i < int(std::size(shapeTags)); ++i)
            if (d == QLatin1String(shapeTags[i]))
                sh->Shape = TQRShapeType(i);
        sh->Pen.setWidth(n.attribute("penWidth").as_int(1));
        p = sh;
    } else if (tag == QLatin1String("Barcode")) {
        // Both bar code kinds share one tag. The presence of the field attribute, even when empty,
        // tells the data-bound one from the fixed text.
        if (n.attribute("field")) {
            auto* db = band->Add<TQRDBBarcode>();
            db->DataSet = datasetOf(qs(n.attribute("pipeline").as_string()), pipelines);
            db->DataField = qs(n.attribute("field").as_string());
            p = db;
        } else {
            auto* b = band->Add<TQRBarcode>();
            b->Text = qs(n.attribute("text").as_string());
            p = b;
        }
    } else if (tag == QLatin1String("Image")) {
        auto* img = band->Add<TQRImage>();
        img->Picture.loadFromData(QByteArray::fromBase64(QByteArray(n.child_value())), "PNG");
        img->Stretch = n.attribute("stretch").as_bool(false);
        p = img;
    } else {
        throw Exception(QStringLiteral("Elemento desconhecido no layout: %1").arg(tag));
    }
    readCommon(n, p);
}

} // namespace

TppDBPipeline::TppDBPipeline(QObject* owner) : QObject(owner) {}

TDataSet* TppDBPipeline::DataSet() const
{
    return DataSource ? DataSource->DataSet() : nullptr;
}

// Looks at direct children only, so pipelines nested deeper are not found. The pointers stay owned
// by the QObject tree and are valid only as long as those objects live.
std::vector<TppDBPipeline*> PipelinesOf(const QObject* owner)
{
    std::vector<TppDBPipeline*> r;
    if (owner)
        for (QObject* c : owner->children())
            if (auto* p = qobject_cast<TppDBPipeline*>(c))
                r.push_back(p);
    return r;
}

void TQRDBBarcode::Print(QPainter& painter, const QRectF& box, TQuickRep& report)
{
    // Reads the field at print time, so each printing shows the dataset's current record. If the
    // dataset is closed or the field is not found, Text keeps its previous value.
    if (DataSet && DataSet->Active() && !DataField.isEmpty())
        if (TField* f = DataSet->FindField(DataField))
            Text = f->AsString();
    // An empty value prints nothing rather than being passed on for encoding.
    if (Text.isEmpty())
        return;
    TQRBarcode::Print(painter, box, report);
}

// Parses the whole document, so XML that is cut short is refused even if it starts with the right
// root. Converting to std::string makes the comparison one of contents, not of pointers.
bool IsLayout(const QByteArray& bytes)
{
    pugi::xml_document doc;
    return doc.load_buffer(bytes.constData(), size_t(bytes.size())) && doc.document_element().name() == std::string(kRoot);
}

QByteArray SaveLayout(const TQuickRep& report, const std::vector<TppDBPipeline*>& pipelines)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = 1;
    root.append_attribute("pipeline") = u8(pipelineName(report.DataSet, pipelines)).c_str();
    if (!report.ReportTitle.isEmpty())
        root.append_attribute("title") = u8(report.ReportTitle).c_str();
    pugi::xml_node page = root.append_child("Page");
    page.append_attribute("orientation") = report.Page.Orientation == poLandscape ? "landscape" : "portrait";
    page.append_attribute("width") = report.Page.PaperWidth;
    page.append_attribute("height") = report.Page.PaperHeight;
    page.append_attribute("top") = report.Page.TopMargin;
    page.append_attribute("bottom") = report.Page.BottomMargin;
    page.append_attribute("left") = report.Page.LeftMargin;
    page.append_attribute("right") = report.Page.RightMargin;
    for (const auto& b : report.Bands()) {
        pugi::xml_node band = root.append_child("Band");
        band.append_attribute("type") = bandTags().at(b->BandType);
        if (!b->Name.isEmpty())
            band.append_attribute("name") = u8(b->Name).c_str();
        band.append_attribute("height") = b->Height;
        if (auto* sd = dynamic_cast<const TQRSubDetail*>(b.get())) {
            band.append_attribute("pipeline") = u8(pipelineName(sd->DataSet, pipelines)).c_str();
            // The master is stored by name, so a link to an unnamed band is left out. LoadLayout
            // finds it again with FindBand.
            if (sd->Master && !sd->Master->Name.isEmpty())
                band.append_attribute("master") = u8(sd->Master->Name).c_str();
        }
        if (auto* g = dynamic_cast<const TQRGroup*>(b.get()))
            band.append_attribute("expression") = u8(g->Expression).c_str();
        for (const auto& p : b->Printables())
            writePrintable(band, p.get(), pipelines);
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

void LoadLayout(TQuickRep& report, const QByteArray& layout, const std::vector<TppDBPipeline*>& pipelines)
{
    // Done before anything is read, so an empty layout is a valid way to get a report without
    // bands; its title and page settings then stay as they were.
    report.ClearBands();
    report.DataSet = nullptr;
    if (layout.trimmed().isEmpty())
        return;
    pugi::xml_document doc;
    // Bytes that are not XML and XML with another root are refused with the same message.
    if (!doc.load_buffer(layout.constData(), size_t(layout.size())) || doc.document_element().name() != std::string(kRoot))
        throw Exception(QStringLiteral("O layout está gravado no formato de outra ferramenta de relatórios e não pode ser aberto. "
                                       "Refaça-o no Gerador de Relatórios do módulo."));
    pugi::xml_node root = doc.document_element();
    report.DataSet = datasetOf(qs(root.attribute("pipeline").as_string()), pipelines);
    // The caller names the report (the template's name) unless the layout gives a title of its own.
    if (pugi::xml_attribute titulo = root.attribute("title"))
        report.ReportTitle = qs(titulo.as_string());
    // A layout without a Page element leaves the report's page settings alone. With one, each
    // missing size or margin takes the default given here.
    if (pugi::xml_node page = root.child("Page")) {
        report.Page.Orientation = qs(page.attribute("orientation").as_string()) == QLatin1String("landscape") ? poLandscape : poPortrait;
        report.Page.PaperWidth = page.attribute("width").as_double(210);
        report.Page.PaperHeight = page.attribute("height").as_double(297);
        report.Page.TopMargin = page.attribute("top").as_double(10);
        report.Page.BottomMargin = page.attribute("bottom").as_double(10);
        report.Page.LeftMargin = page.attribute("left").as_double(10);
        report.Page.RightMargin = page.attribute("right").as_double(10);
    }
    // A sub-detail may come before its master in the file, so the names are collected and resolved
    // only once all bands exist.
    std::vector<std::pair<TQRSubDetail*, QString>> masters;
    for (pugi::xml_node band : root.children("Band")) {
        const QString tag = qs(band.attribute("type").as_string());
        // Stays empty if no tag matches, which tells an unknown band apart from a valid type.
        std::optional<TQRBandType> type;
        for (const auto& [t, name] : bandTags())
            if (tag == QLatin1String(name))
                type = t;
        if (!type)
            throw Exception(QStringLiteral("Banda desconhecida no layout: %1").arg(tag));
        TQRBand* b;
        if (*type == rbSubDetail) {
            auto* sd = report.CreateSubDetail();
            sd->DataSet = datasetOf(qs(band.attribute("pipeline").as_string()), pipelines);
            masters.emplace_back(sd, qs(band.attribute("master").as_string()));
            b = sd;
        } else if (*type == rbGroupHeader) {
            auto* g = report.CreateGroup();
            g->Expression = qs(band.attribute("expression").as_string());
            b = g;
        } else {
            b = report.CreateBand(*type);
        }
        b->Name = qs(band.attribute("name").as_string());
        b->Height = band.attribute("height").as_int(40);
        // Comments in the XML do not reach readPrintable, because pugixml drops them with its
        // default parse options.
        for (pugi::xml_node p : band.children())
            readPrintable(p, b, pipelines);
    }
    // By now every band has its name, so FindBand can see them all. An empty name leaves Master
    // untouched.
    for (auto& [sd, master] : masters)
        if (!master.isEmpty())
            sd->Master = report.FindBand(master);
}

// The texts shown in the designer's band list and type combo. A value outside the enum falls
// through to an empty string.
QString BandTypeName(TQRBandType type)
{
    switch (type) {
    case rbTitle: return QStringLiteral("Título");
    case rbPageHeader: return QStringLiteral("Cabeçalho de página");
    case rbColumnHeader: return QStringLiteral("Cabeçalho de colunas");
    case rbDetail: return QStringLiteral("Detalhe");
    case rbSubDetail: return QStringLiteral("Sub-detalhe");
    case rbGroupHeader: return QStringLiteral("Cabeçalho de grupo");
    case rbGroupFooter: return QStringLiteral("Rodapé de grupo");
    case rbSummary: return QStringLiteral("Sumário");
    case rbPageFooter: return QStringLiteral("Rodapé de página");
    }
    return {};
}

QString PrintableKind(const TQRPrintable* p)
{
    if (dynamic_cast<const TQRLabel*>(p))
        return QStringLiteral("Texto");
    if (dynamic_cast<const TQRDBText*>(p))
        return QStringLiteral("Campo");
    if (dynamic_cast<const TQRMemo*>(p))
        return QStringLiteral("Memo");
    if (dynamic_cast<const TQRSysData*>(p))
        return QStringLiteral("Dado do sistema");
    if (dynamic_cast<const TQRShape*>(p))
        return QStringLiteral("Forma");
    // This also matches TQRDBBarcode, which derives from it, so both bar code kinds show the same
    // name.
    if (dynamic_cast<const TQRBarcode*>(p))
        return QStringLiteral("Código de barras");
    if (dynamic_cast<const TQRImage*>(p))
        return QStringLiteral("Imagem");
    return QStringLiteral("?");
}

} // namespace korvel::report
