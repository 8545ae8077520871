// The cargo endpoint's message records as they travel: the integration record, its order and keys,
// cancellation, summary, transport-document, loading and booking records against their expected
// wire forms; members whose types differ from their namesakes; the order in which each record
// frees what it holds; envelopes and pages without payload.
#include "platform/net/soap.h"
#include "soap/WSCargas.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>

using namespace korvel::net::soap;
namespace cargo = korvel::soap::WSCargas;

namespace {

// kLabels below builds its keys from this prefix during static initialisation. Globals in one
// source file are initialised in the order they are defined, so this constant has to stay above
// the map.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Short labels for the namespaces the expected trees use. The lookup needs the complete namespace
// to match, so "...WebService" and "...WebService.Carga" are separate entries and neither stands
// in for the other.
const std::map<QString, QString> kLabels = {
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento", "cancel"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "resumo"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Rest", "rest"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Rest.Quintaro", "quintaro"},
    {kDc + "Dominio.ObjetosDeValor.WebService", "ws"},
    {kDc + "DUV.WebService", "duv"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "ecarga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "enum"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido", "epedido"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "encaixe"},
    {"http://schemas.microsoft.com/2003/10/Serialization/Arrays", "arrays"},
};

// Writes one line per element, indented two spaces per level, as label:name, then " nil" if marked
// so, then "=text" for a leaf. At depth 2 a seal reads "    arrays:string=L1". Child elements
// follow in document order, so comparing two trees also compares the order of members.
void RenderXml(pugi::xml_node node, int depth, QString& out) {
    // A namespace missing from kLabels is printed in full behind a "?", so a record written in an
    // unexpected namespace fails the comparison and shows which one it used.
    const auto label = kLabels.find(soaptest::NamespaceOf(node));
    out += QString(depth * 2, ' ') + (label == kLabels.end() ? "?" + soaptest::NamespaceOf(node) : label->second) + ":" +
           soaptest::LocalName(node);
    // Only the literal "true" counts as nil here. An omitted member leaves no line at all, while a
    // nil member leaves a line ending in " nil", which keeps the two apart in the expected trees.
    if (soaptest::AttributeNs(node, kXsi, "nil") == "true") out += " nil";
    // Text is shown only for an element without child elements. An empty leaf prints just its
    // name, so an empty string and a record with no written members look the same in a tree.
    bool elements = false;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) elements = true;
    if (!elements && *node.text().get()) out += "=" + QString::fromUtf8(node.text().get());
    out += "\n";
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) RenderXml(c, depth + 1, out);
}

// Parses the bytes and renders them from the root element. The check is an EXPECT because gtest's
// ASSERT macros need a function returning void; after malformed input the test is marked failed
// and the function still returns whatever could be rendered.
QString WireTree(const QByteArray& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    QString out;
    RenderXml(doc.document_element(), 0, out);
    return out;
}

// Root name and namespace come from the record's own class description, so callers can pass any
// record through its base reference and get the root that belongs to it.
QByteArray Written(const TRemotable& c) { return ContractToXml(c, c.soap_class().xmlName, c.soap_class().ns); }

// Returns a new object that the caller must hand to a record's setter; the record then frees it.
// The text form matters: a time given with an offset such as -03:00 is expected back with that
// offset, and one given without stays without.
TXSDateTime* At(const char* text) {
    auto* d = new TXSDateTime;
    d->XSToNative(text);
    return d;
}

// Same ownership as At: the record that receives the decimal deletes it, which the live counts at
// the end of the tests check.
TXSDecimal* Dec(const char* text) {
    auto* d = new TXSDecimal;
    d->XSToNative(text);
    return d;
}

// A record that notes in the log when its owner destroys it, with the date and decimal objects
// still alive at that moment.
std::vector<QString> gFreed;

template <class T>
class Noted : public T {
public:
    explicit Noted(QString tag) : tag_(std::move(tag)) {}
    // This body runs before the destructor of T, so a record logs itself before it frees anything
    // it holds. The log therefore lists owners before their children, and the counts still include
    // the record's own dates and decimals.
    ~Noted() override {
        gFreed.push_back(QStringLiteral("%1 (%2 dates, %3 decimals)")
                             .arg(tag_).arg(TXSDateTime::LiveCount()).arg(TXSDecimal::LiveCount()));
    }

private:
    QString tag_;
};

// Joins the log into one line per freed record and empties it, so the next case starts with a
// clean log. Calling it twice in a row gives an empty string the second time.
QString FreedList() {
    QString out;
    for (const QString& s : gFreed) out += s + "\n";
    gFreed.clear();
    return out;
}

} // namespace

// Look-alike members carry different records.
static_assert(std::is_same_v<cargo::ArrayOfNotaFiscal2, QList<cargo::NotaFiscal5*>>);
static_assert(std::is_same_v<cargo::ArrayOfNotaFiscal, QList<cargo::NotaFiscal4*>>);
// The calls inside decltype are not evaluated, so no record is built. The comparison is exact: a
// getter changed to return a reference would fail here even if the list type stayed the same.
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().NotasFiscais()), cargo::ArrayOfNotaFiscal2>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().NotasFiscais()), cargo::ArrayOfNotaFiscal>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().Produtos()), QList<cargo::CargaPedidoProduto2*>>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().ProdutosPedido()), QList<cargo::Produto3*>>);
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().EmpresaResponsavel()), cargo::EmpresaResponsavel2*>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().EmpresaResponsavel()), cargo::Empresa4*>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().TransportadoraEmitentePedido()), cargo::Empresa3*>);
// The same member name is text on an order and a number on a date adjustment, so a value cannot be
// passed from one to the other without conversion.
static_assert(std::is_same_v<decltype(cargo::Pedido5().ProtocoloPedido()), QString>);
static_assert(std::is_same_v<decltype(cargo::AjusteDatasPedido2().ProtocoloPedido()), int>);
// TipoPercurso is a record the order owns through a pointer, but on a stage it is a plain
// enumeration value with nothing to free.
static_assert(std::is_same_v<decltype(cargo::Pedido5().TipoPercurso()), cargo::TipoPercurso2*>);
static_assert(std::is_same_v<decltype(cargo::Stage2().TipoPercurso()), cargo::Vazio>);
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().ProtocoloCotacao()), qint64>);
// In routing information the voyage is a number and the ports are dates; in freight the members of
// the same names are all text. Code copied between the two records has to convert each of them.
static_assert(std::is_same_v<decltype(cargo::BookingPortageRoutingInformation2().VoyageNo()), int>);
static_assert(std::is_same_v<decltype(cargo::BookingPortageFreight2().VoyageNo()), QString>);
static_assert(std::is_same_v<decltype(cargo::BookingPortageRoutingInformation2().PortOfLoading()), TXSDateTime*>);
static_assert(std::is_same_v<decltype(cargo::BookingPortageFreight2().PortOfLoading()), QString>);
static_assert(std::is_same_v<decltype(cargo::Carga3().Situacao()), QString>);
static_assert(std::is_same_v<decltype(cargo::EnvioCancelamentoCarga2().Situacao()), cargo::SituacaoCancelamentoCarga>);
static_assert(std::is_same_v<decltype(cargo::Veiculo3().Reboques()), QList<cargo::Veiculo3*>>);
// Checks that the first record of each pair can be used where the second, its base, is expected.
static_assert(std::is_base_of_v<cargo::Pedido7, cargo::Pedido3> && std::is_base_of_v<cargo::Protocolos4, cargo::Protocolos2>);

// Each case is written, compared with its tree, read back and written again. The second comparison
// shows that reading keeps assigned and unassigned members apart: a member wrongly marked as
// assigned would appear as an extra line.
TEST(SoapCargoMessages, RecordsAreWrittenWithTheirAssignedMembersInTheirOwnNamespaces) {
    struct Case {
        const char* what;
        // The lambdas return pointers to different record classes; the function type converts each
        // to the common base. The caller receives ownership of the result.
        std::function<TRemotable*()> make;
        const char* tree;
    };
    const Case cases[] = {
        {"an integration record with only its number", [] {
             auto* c = new cargo::CargaIntegracao2;
             // Only the number is assigned, so the tree holds a single member line. Optional
             // members that were not set must be absent, not written as empty or zero.
             c->SetNumeroCarga("CARGA-1");
             return c;
         }, "carga:CargaIntegracao\n  carga:NumeroCarga=CARGA-1\n"},
        {"an integration record's delivery restrictions and its nillable exception flag", [] {
             auto* c = new cargo::CargaIntegracao2;
             // The list element belongs to the cargo namespace, while each item takes the
             // namespace and name of its enumeration, hence enum:DiaSemana inside
             // carga:DiasRestricaoEntrega.
             c->SetDiasRestricaoEntrega({cargo::DiaSemana::Segunda, cargo::DiaSemana::Sexta});
             // An assigned false has to reach the wire. Whether a member is written depends on the
             // setter having been called, not on the value differing from the default.
             c->SetExecaoCab(false);
             c->SetTipoServicoCarga(cargo::TipoServicoCarga::Normal);
             return c;
         }, "carga:CargaIntegracao\n  carga:DiasRestricaoEntrega\n    enum:DiaSemana=Segunda\n    enum:DiaSemana=Sexta\n"
            "  carga:ExecaoCab=false\n  carga:TipoServicoCarga=Normal\n"},
        {"protocols with only the lower-case numbers", [] {
             auto* p = new cargo::Protocolos4;
             p->SetprotocoloIntegracaoCarga(10);
             // Zero is assigned explicitly and must be written as 0, for the same reason that
             // false is written above.
             p->SetprotocoloIntegracaoPedido(0);
             return p;
         }, "carga:Protocolos\n  carga:protocoloIntegracaoCarga=10\n  carga:protocoloIntegracaoPedido=0\n"},
        {"an order's invoices with their products", [] {
             // Three levels of ownership are built from the inside out: product into invoice,
             // invoice into order. The members of the product appear in the epedido namespace,
             // although the Produtos list around it is in carga.
             auto* nota = new cargo::NotaFiscal4;
             nota->SetDataEmissao(At("2026-12-01T08:00:00"));
             nota->SetTipoOperacaoNotaFiscal(cargo::TipoOperacaoNotaFiscal::Saida);
             auto* produto = new cargo::Produto3;
             produto->SetCodigoProduto("P-7");
             nota->SetProdutos({produto});
             auto* pedido = new cargo::Pedido7;
             pedido->SetNotasFiscais({nota});
             pedido->SetNumeroPedido("PED-1");
             return pedido;
         }, "carga:Pedido\n  carga:NotasFiscais\n    carga:NotaFiscal\n      carga:DataEmissao=2026-12-01T08:00:00\n"
            "      carga:Produtos\n        epedido:Produto\n"
            "          epedido:CodigoProduto=P-7\n"
            "      carga:TipoOperacaoNotaFiscal=Saida\n  carga:NumeroPedido=PED-1\n"},
        {"a situation with protocol and situation only", [] {
             auto* s = new cargo::CargaSituacao2;
             s->SetProtocoloCarga(12);
             s->SetSituacaoCarga(cargo::SituacaoCarga::EmTransporte);
             return s;
         }, "carga:CargaSituacao\n  carga:ProtocoloCarga=12\n  carga:SituacaoCarga=EmTransporte\n"},
        {"a complete cargo closed automatically: false", [] {
             auto* c = new cargo::CargaIntegracaoCompleta2;
             c->SetFecharCargaAutomaticamente(false);
             return c;
         }, "carga:CargaIntegracaoCompleta\n  carga:FecharCargaAutomaticamente=false\n"},
        {"a complete cargo never touched", [] { return new cargo::CargaIntegracaoCompleta2; },
         "carga:CargaIntegracaoCompleta\n"},
        {"a CT-e cancellation with a nil cancellation date", [] {
             auto* c = new cargo::EnvioCancelamentoCTe2;
             // Assigning a null pointer still counts as assigning: the element is written with the
             // nil mark instead of being left out. It is set before Cancelado but expected after
             // it, since members follow the order of the class description and not the order of
             // the calls.
             c->SetDataCancelamento(nullptr);
             c->SetCancelado("S");
             return c;
         }, "cancel:EnvioCancelamentoCTe\n  cancel:Cancelado=S\n  cancel:DataCancelamento nil\n"},
        {"a cargo cancellation with its justification and state", [] {
             auto* c = new cargo::EnvioCancelamentoCarga2;
             auto* j = new cargo::JustificativaCancelamento2;
             j->SetCodigoIntegradao("J-1");
             c->SetJustificativaCancelamento(j);
             c->SetSituacao(cargo::SituacaoCancelamentoCarga::AgConfirmacao);
             // The offset must survive both trips, so the expected text is the same 09:30:00-03:00
             // and not a time converted to another zone.
             c->SetDataCancelamento(At("2026-12-17T09:30:00-03:00"));
             return c;
         }, "cancel:EnvioCancelamentoCarga\n  cancel:DataCancelamento=2026-12-17T09:30:00-03:00\n"
            "  cancel:JustificativaCancelamento\n    cancel:CodigoIntegradao=J-1\n  cancel:Situacao=AgConfirmacao\n"},
        {"a stage's direction and an order's route record", [] {
             auto* stage = new cargo::Stage2;
             // Two members called TipoPercurso meet in one tree: the stage writes the text Volta,
             // the order writes a record. That record's element is in the order's namespace, but
             // its Codigo is in ws, where the record itself is defined.
             stage->SetTipoPercurso(cargo::Vazio::Volta);
             stage->SetTipoModal(cargo::TipoModal::Todos);
             auto* percurso = new cargo::TipoPercurso2;
             percurso->SetCodigo(2);
             auto* pedido = new cargo::Pedido5;
             pedido->SetProtocoloPedido("PED-ABC");
             pedido->SetStage({stage});
             pedido->SetTipoPercurso(percurso);
             return pedido;
         }, "quintaro:Pedido\n  quintaro:ProtocoloPedido=PED-ABC\n  quintaro:Stage\n    quintaro:Stage\n"
            "      quintaro:TipoModal=Todos\n      quintaro:TipoPercurso=Volta\n  quintaro:TipoPercurso\n    ws:Codigo=2\n"},
        {"a transport document's three seals and its vehicle with trailers", [] {
             auto* d = new cargo::DocumentoTransporte2;
             // Strings have no record namespace of their own, so the items are written as
             // arrays:string, in list order.
             d->SetLacres({"L1", "L2", "L3"});
             auto* reboque = new cargo::Veiculo3;
             reboque->SetPlaca("REB1A23");
             auto* veiculo = new cargo::Veiculo3;
             veiculo->SetPlaca("ABC1D23");
             // A vehicle holds trailers of its own class, so the same writer runs again one level
             // down. Only the outer vehicle is given to the document; the trailer is reached and
             // freed through it.
             veiculo->SetReboques({reboque});
             d->SetVeiculo(veiculo);
             return d;
         }, "rest:DocumentoTransporte\n  rest:Lacres\n    arrays:string=L1\n    arrays:string=L2\n    arrays:string=L3\n"
            "  rest:Veiculo\n    rest:Placa=ABC1D23\n    rest:Reboques\n      rest:Veiculo\n        rest:Placa=REB1A23\n"},
        {"an order summary's CT-e and NFS-e documents", [] {
             auto* cte = new cargo::Documento2;
             cte->SetChaveCTe("3526");
             cte->SetCodigoMensagem("0");
             auto* pedido = new cargo::Pedido6;
             pedido->SetCTe({cte});
             // An item with nothing assigned still produces its empty Documento element. Dropping
             // it would change the number of items the receiver sees.
             pedido->SetNFSe({new cargo::Documento2});
             return pedido;
         }, "resumo:Pedido\n  resumo:CTe\n    resumo:Documento\n      resumo:ChaveCTe=3526\n      resumo:CodigoMensagem=0\n"
            "  resumo:NFSe\n    resumo:Documento\n"},
        {"a booking never touched: plain members are always written", [] { return new cargo::Booking2; },
         "carga:Booking\n  carga:ProtocolReferenceIntegration\n  carga:ClientReference\n  carga:Reference\n"
         "  carga:ModeOfTransport=0\n  carga:TypeOfTransport=0\n  carga:Status nil\n  carga:Portage nil\n"
         "  carga:Container nil\n"},
        {"routing information's integer voyage and dated ports", [] {
             // The members of this record are written even when untouched: RoutingCode appears as
             // 0 and the two location texts as empty elements, although the case does not set
             // them.
             auto* r = new cargo::BookingPortageRoutingInformation2;
             r->SetVoyageNo(42);
             r->SetPortOfLoading(At("2026-12-20T10:00:00"));
             r->SetPortOfDischarge(At("2027-01-05T18:00:00"));
             r->SetVesselName("Navio Um");
             return r;
         }, "carga:BookingPortageRoutingInformation\n  carga:RoutingCode=0\n  carga:VoyageNo=42\n"
            "  carga:VesselName=Navio Um\n  carga:PortOfoadingLocation\n  carga:PortOfLoading=2026-12-20T10:00:00\n"
            "  carga:PortOfDischargLocation\n  carga:PortOfDischarge=2027-01-05T18:00:00\n"},
        {"a fit-in loading's order with weighed products", [] {
             auto* produto = new cargo::Produto4;
             produto->SetPeso(Dec("12.5"));
             auto* pedido = new cargo::Pedido8;
             pedido->SetIdLote(3);
             pedido->SetProdutos({produto});
             auto* c = new cargo::Carregamento4;
             // This date is a text member, so it travels exactly as given, in day/month/year form,
             // unlike the dates built with At.
             c->SetDataHoraEncaixe("17/12/2026 10:00");
             c->SetPedidos({pedido});
             return c;
         }, "encaixe:Carregamento\n"
            "  encaixe:DataHoraEncaixe=17/12/2026 10:00\n"
            "  encaixe:Pedidos\n"
            "    encaixe:Pedido\n"
            "      encaixe:IdLote=3\n"
            "      encaixe:Produtos\n"
            "        encaixe:Produto\n"
            "          encaixe:Peso=12.5\n"},
        {"a page of int with its total", [] {
             auto* p = new cargo::PaginacaoOfint2;
             // Numbers are listed as arrays:int in list order. The total is a separate member with
             // its own value; it is set by hand here and does not come from the length of the
             // list.
             p->SetItens({3, 5});
             p->SetNumeroTotalDeRegistro(2);
             return p;
         }, "duv:PaginacaoOfint\n  duv:Itens\n    arrays:int=3\n    arrays:int=5\n  duv:NumeroTotalDeRegistro=2\n"},
    };
    for (const Case& c : cases) {
        // The records are held as base pointers and deleted at the end of each round, the original
        // and the copy read back alike, together with the dates and decimals they own.
        std::unique_ptr<TRemotable> record(c.make());
        const QByteArray xml = Written(*record);
        EXPECT_EQ(WireTree(xml), QString::fromUtf8(c.tree)) << c.what;
        // The copy is built from the original's class description, so it is the same class and can
        // be written by the same call.
        std::unique_ptr<TRemotable> back(ContractFromXml(xml, record->soap_class()));
        EXPECT_EQ(WireTree(Written(*back)), QString::fromUtf8(c.tree)) << c.what << " comes back as it went";
    }
    // Checked after the loop, when both records of the last case are gone. The counts are compared
    // with zero, not with a starting value, so a date or decimal left alive by an earlier test in
    // the process would fail here too.
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
}

TEST(SoapCargoMessages, AQuotationProtocolKeepsValuesBeyondTheIntRange) {
    cargo::CargaIntegracao2 carga;
    // The largest 32-bit signed value is 2147483647. Passing 5000000000 through such an int
    // anywhere on the way would typically leave 705032704, so an equal value at the end shows that
    // writing and reading both keep 64 bits.
    carga.SetProtocoloCotacao(qint64(5000000000));
    std::unique_ptr<TRemotable> back(ContractFromXml(Written(carga), cargo::CargaIntegracao2::kInfo));
    // The cast is valid because the reader was given the description of this very class.
    EXPECT_EQ(static_cast<cargo::CargaIntegracao2*>(back.get())->ProtocoloCotacao(), qint64(5000000000));
}

// Looks at the class descriptions alone, without building records. Several lists share an item
// element name, so the XML name cannot tell which record an item is; the list's description has
// to.
TEST(SoapCargoMessages, LookAlikeArraysWriteItemsOfTheSameNameFromDifferentRecords) {
    // A null item stands for a list of plain values, such as int or string, which has no record
    // description; itemName is then the name of the value type.
    struct Case { const ClassInfo& cls; const char* member; const ClassInfo* item; const char* itemName; };
    const Case cases[] = {
        {cargo::CargaIntegracao2::kInfo, "NotasFiscais", &cargo::NotaFiscal5::kInfo, "NotaFiscal"},
        {cargo::Pedido7::kInfo, "NotasFiscais", &cargo::NotaFiscal4::kInfo, "NotaFiscal"},
        {cargo::PedidoAgrupamento2::kInfo, "NotasFiscal", &cargo::NotaFiscal5::kInfo, "NotaFiscal"},
        {cargo::CargaIntegracao2::kInfo, "Produtos", &cargo::Produto3::kInfo, "Produto"},
        {cargo::Pedido7::kInfo, "Produtos", &cargo::CargaPedidoProduto2::kInfo, "CargaPedidoProduto"},
        {cargo::Pedido8::kInfo, "Produtos", &cargo::Produto4::kInfo, "Produto"},
        {cargo::Carga4::kInfo, "Pedidos", &cargo::Pedido7::kInfo, "Pedido"},
        {cargo::Carga3::kInfo, "Pedidos", &cargo::Pedido6::kInfo, "Pedido"},
        {cargo::Carregamento4::kInfo, "Pedidos", &cargo::Pedido8::kInfo, "Pedido"},
        {cargo::DocumentoTransporte2::kInfo, "Pedido", &cargo::Pedido5::kInfo, "Pedido"},
        {cargo::DocumentoTransporte2::kInfo, "Motoristas", &cargo::Motorista4::kInfo, "Motorista"},
        {cargo::Carga4::kInfo, "Motoristas", &cargo::Motorista6::kInfo, "Motorista"},
        {cargo::CargaDocumentos2::kInfo, "Conhecimentos", &cargo::CTe4::kInfo, "CTe"},
        {cargo::PaginacaoOfProtocolosVQbIXuKl2::kInfo, "Itens", &cargo::Protocolos4::kInfo, "Protocolos"},
        {cargo::PaginacaoOfProtocolosoGuvdyq52::kInfo, "Itens", &cargo::Protocolos3::kInfo, "Protocolos"},
        {cargo::PaginacaoOfValePedagioVQbIXuKl2::kInfo, "Itens", &cargo::ValePedagio2::kInfo, "ValePedagio"},
        {cargo::RetornoOfArrayOfProtocolosVQbIXuKl2::kInfo, "Objeto", &cargo::Protocolos4::kInfo, "Protocolos"},
        {cargo::RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2::kInfo, "Objeto", &cargo::CargaCancelamento3::kInfo, "CargaCancelamento"},
        {cargo::PaginacaoOfint2::kInfo, "Itens", nullptr, "int"},
        {cargo::RetornoOfArrayOfstringuHEDJ7Dj2::kInfo, "Objeto", nullptr, "string"},
    };
    for (const Case& c : cases) {
        const int i = c.cls.MemberIndex(c.member);
        // A misspelt or renamed member gives a negative index. The ASSERT ends the test there,
        // before the index is used on the member table.
        ASSERT_GE(i, 0) << c.cls.name << "." << c.member;
        // The cast is unchecked and relies on the named member being a list, so a new row in the
        // table must name a list member.
        const auto* array = static_cast<const ArrayInfo*>(c.cls.members[i].type);
        // Compares addresses, not contents: the list must point at the very kInfo object of the
        // expected record. NotaFiscal4 and NotaFiscal5 share the XML name NotaFiscal and are told
        // apart only by this line.
        EXPECT_EQ(array->itemType, c.item) << c.cls.name << "." << c.member;
        EXPECT_EQ(RemClassRegistry().ExternalPropName(c.cls, c.member), QString(c.itemName)) << c.cls.name << "." << c.member;
    }
}

TEST(SoapCargoMessages, EnvelopesLetOnlyTextContractAndArrayPayloadsBeNil) {
    struct Case { const ClassInfo& cls; std::uint8_t flags; Kind kind; };
    // Flags are compared for equality below, so a payload with one flag too many fails just as one
    // with a flag missing. Numbers, booleans and enumerations are expected with kOptional alone:
    // they can be left out but not sent as nil.
    const std::uint8_t on = kOptional | kNillable;
    const Case cases[] = {
        {cargo::RetornoOfstring2::kInfo, on, Kind::String},
        {cargo::RetornoOfint2::kInfo, kOptional, Kind::Int},
        {cargo::RetornoOfboolean2::kInfo, kOptional, Kind::Boolean},
        {cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2::kInfo, kOptional, Kind::Enumeration},
        {cargo::RetornoOfCargaVQbIXuKl2::kInfo, on, Kind::Contract},
        {cargo::RetornoOfArrayOfCargaVQbIXuKl2::kInfo, on, Kind::Array},
        {cargo::RetornoOfPaginacaoOfint51p1vPsU2::kInfo, on, Kind::Contract},
    };
    for (const Case& c : cases) {
        // Must hold before the loop and the fixed positions below are used; with fewer members
        // they would read past the end of the table.
        ASSERT_EQ(c.cls.memberCount, 5) << c.cls.name;
        // The order is part of the check, since it gives the positions used next: index 1 is
        // DataRetorno and index 3 is Objeto.
        const char* names[] = {"CodigoMensagem", "DataRetorno", "Mensagem", "Objeto", "Status"};
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(c.cls.members[i].name, names[i]) << c.cls.name;
        EXPECT_EQ(c.cls.members[3].flags, c.flags) << c.cls.name;
        EXPECT_EQ(c.cls.members[3].kind, c.kind) << c.cls.name;
        EXPECT_EQ(c.cls.members[1].kind, Kind::String) << "the reply's date is text";
    }

    // A reply without a payload leaves it unassigned at its type's empty value.
    const QByteArray status = "<r xmlns=\"http://schemas.datacontract.org/2004/07/DUV.WebService\"><Status>true</Status></r>";
    // The same small reply is read as four envelope classes. Its root is simply called r, so the
    // class comes from the description passed in and not from the root element's name.
    std::unique_ptr<TRemotable> i(ContractFromXml(status, cargo::RetornoOfint2::kInfo));
    std::unique_ptr<TRemotable> e(ContractFromXml(status, cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2::kInfo));
    std::unique_ptr<TRemotable> s(ContractFromXml(status, cargo::RetornoOfstring2::kInfo));
    std::unique_ptr<TRemotable> p(ContractFromXml(status, cargo::RetornoOfPaginacaoOfint51p1vPsU2::kInfo));
    auto* asInt = static_cast<cargo::RetornoOfint2*>(i.get());
    EXPECT_TRUE(asInt->Status());
    // The value alone cannot show that the payload was missing: 0 is also a legitimate result.
    // Callers have to ask Objeto_Specified first.
    EXPECT_FALSE(asInt->Objeto_Specified());
    EXPECT_EQ(asInt->Objeto(), 0);
    auto* asEnum = static_cast<cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2*>(e.get());
    EXPECT_FALSE(asEnum->Objeto_Specified());
    // An unassigned enumeration reads as Cancelada, which looks like a real answer. Code that
    // tests the value without checking Objeto_Specified would take a reply without payload for a
    // completed cancellation.
    EXPECT_EQ(asEnum->Objeto(), cargo::RetornoSolicitacaoCancelamento::Cancelada);
    EXPECT_FALSE(static_cast<cargo::RetornoOfstring2*>(s.get())->Objeto_Specified());
    // A missing record payload is a null pointer, so it has to be tested before the page is used.
    EXPECT_EQ(static_cast<cargo::RetornoOfPaginacaoOfint51p1vPsU2*>(p.get())->Objeto(), nullptr);
}

// The expected logs fix the order of destruction, and the counts inside them show when the dates
// and decimals between two records go. Setters are often called in a different order from the
// expected one, so a log that merely followed the calls would not pass.
TEST(SoapCargoMessages, RecordsFreeTheirArraysFirstThenTheirSingleObjectsInDeclarationOrder) {
    struct Case {
        const char* what;
        std::function<TRemotable*()> make;
        const char* freed;
    };
    const Case cases[] = {
        {"an integration record: drivers, then destination before origin", [] {
             auto* c = new cargo::CargaIntegracao2;
             c->SetOrigem(new Noted<cargo::Endereco2>("origem"));
             c->SetDestino(new Noted<cargo::Endereco2>("destino"));
             c->SetMotoristas({new Noted<cargo::Motorista6>("motorista 1"), new Noted<cargo::Motorista6>("motorista 2"),
                               new Noted<cargo::Motorista6>("motorista 3")});
             // The decimal places itself between two log lines: it is still counted while the
             // three drivers go and is gone when the destination is logged. So it is freed after
             // the list and before the first single record.
             c->SetCubagemTotal(new TXSDecimal);
             return c;
         }, "motorista 1 (0 dates, 1 decimals)\nmotorista 2 (0 dates, 1 decimals)\nmotorista 3 (0 dates, 1 decimals)\n"
            "destino (0 dates, 0 decimals)\norigem (0 dates, 0 decimals)\n"},
        {"an order: invoice by invoice with their products, then the other arrays, then single objects", [] {
             auto* p = new cargo::Pedido7;
             QList<cargo::NotaFiscal4*> notas;
             for (int n = 1; n <= 2; ++n) {
                 auto* nota = new Noted<cargo::NotaFiscal4>(QStringLiteral("nota %1").arg(n));
                 nota->SetProdutos({new Noted<cargo::Produto3>(QStringLiteral("produto %1a").arg(n)),
                                    new Noted<cargo::Produto3>(QStringLiteral("produto %1b").arg(n))});
                 // Each invoice owns one date. Invoice 1 and its products log 2 dates, then its
                 // own date is freed, so emitente 1 logs 1. Invoice 2 and its products still see
                 // 1, and emitente 2 sees 0.
                 nota->SetDataEmissao(new TXSDateTime);
                 nota->SetEmitente(new Noted<cargo::Pessoa2>(QStringLiteral("emitente %1").arg(n)));
                 notas << nota;
             }
             p->SetNotasFiscais(notas);
             p->SetDestinatario(new Noted<cargo::Pessoa2>("destinatario"));
             // Set after the recipient but freed before it, because a list goes ahead of the
             // single records.
             p->SetTransbordo({new Noted<cargo::Transbordo2>("transbordo")});
             return p;
         }, "nota 1 (2 dates, 0 decimals)\nproduto 1a (2 dates, 0 decimals)\nproduto 1b (2 dates, 0 decimals)\n"
            "emitente 1 (1 dates, 0 decimals)\nnota 2 (1 dates, 0 decimals)\nproduto 2a (1 dates, 0 decimals)\n"
            "produto 2b (1 dates, 0 decimals)\nemitente 2 (0 dates, 0 decimals)\ntransbordo (0 dates, 0 decimals)\n"
            "destinatario (0 dates, 0 decimals)\n"},
        {"a vehicle with trailers of its own", [] {
             auto* primeiro = new Noted<cargo::Veiculo3>("reboque 1");
             // Trailers are freed depth first: reboque 1 takes its own trailer 1.1 with it before
             // the list moves on to reboque 2. The outer vehicle is a plain Veiculo3 and so leaves
             // no line in the log.
             primeiro->SetReboques({new Noted<cargo::Veiculo3>("reboque 1.1")});
             auto* v = new cargo::Veiculo3;
             v->SetReboques({primeiro, new Noted<cargo::Veiculo3>("reboque 2")});
             return v;
         }, "reboque 1 (0 dates, 0 decimals)\nreboque 1.1 (0 dates, 0 decimals)\nreboque 2 (0 dates, 0 decimals)\n"},
        {"an order summary: CT-e documents, then NFS-e documents", [] {
             auto* p = new cargo::Pedido6;
             p->SetNFSe({new Noted<cargo::Documento2>("nfse")});
             // A null item in the middle of a list is allowed; freeing passes over it and goes on
             // with cte 2. This list is set last but freed first.
             p->SetCTe({new Noted<cargo::Documento2>("cte 1"), nullptr, new Noted<cargo::Documento2>("cte 2")});
             return p;
         }, "cte 1 (0 dates, 0 decimals)\ncte 2 (0 dates, 0 decimals)\nnfse (0 dates, 0 decimals)\n"},
        {"a fit-in loading: orders with their products, then the single records", [] {
             auto* c = new cargo::Carregamento4;
             c->SetVeiculo(new Noted<cargo::Veiculo4>("veiculo"));
             c->SetTransportador(new Noted<cargo::Empresa3>("transportador"));
             c->SetFilial(new Noted<cargo::Filial4>("filial"));
             c->SetMotorista(new Noted<cargo::Motorista6>("motorista"));
             auto* pedido = new Noted<cargo::Pedido8>("pedido");
             auto* produto = new Noted<cargo::Produto4>("produto");
             // Both decimals belong to the product, which logs before freeing them, so the order
             // and the product each show 2. By the time the branch is logged the count is 0.
             produto->SetPeso(new TXSDecimal);
             produto->SetQuantidade(new TXSDecimal);
             pedido->SetProdutos({produto});
             c->SetPedidos({pedido});
             return c;
         }, "pedido (0 dates, 2 decimals)\nproduto (0 dates, 2 decimals)\nfilial (0 dates, 0 decimals)\n"
            "motorista (0 dates, 0 decimals)\ntransportador (0 dates, 0 decimals)\nveiculo (0 dates, 0 decimals)\n"},
        {"a booking: the status tree, then the portage tree; nil members skipped", [] {
             auto* b = new cargo::Booking2;
             auto* maritimo = new Noted<cargo::BookingStatusMaritme2>("status maritimo");
             // One date here and ten on the freight make 11. Both status records log 11, then this
             // date goes with its owner, and the portage and the freight log 10. The container is
             // left null and adds no line.
             maritimo->SetStatusDateTime(new TXSDateTime);
             auto* status = new Noted<cargo::BookingStatus2>("status");
             status->SetStatusMaritme(maritimo);
             auto* frete = new Noted<cargo::BookingPortageFreight2>("frete");
             frete->SetBookingDate(new TXSDateTime);
             frete->SetPortOfLoadingETS(new TXSDateTime);
             frete->SetPortOfDischargeETA(new TXSDateTime);
             frete->SetRevisionOfDeparture(new TXSDateTime);
             frete->SetDeparture(new TXSDateTime);
             frete->SetRevisionArrival(new TXSDateTime);
             frete->SetFinalArrival(new TXSDateTime);
             frete->SetGateOutDestination(new TXSDateTime);
             frete->SetCargoDeadline(new TXSDateTime);
             frete->SetDraftDeadline(new TXSDateTime);
             auto* portage = new Noted<cargo::BookingPortage2>("portage");
             portage->SetFreight(frete);
             b->SetPortage(portage);
             b->SetStatus(status);
             return b;
         }, "status (11 dates, 0 decimals)\nstatus maritimo (11 dates, 0 decimals)\nportage (10 dates, 0 decimals)\n"
            "frete (10 dates, 0 decimals)\n"},
        {"a carrier's cargo: drivers, orders with what they own, then cargo type, carrier and vehicle", [] {
             auto* c = new cargo::Carga4;
             c->SetVeiculo(new Noted<cargo::Veiculo4>("veiculo"));
             c->SetTipoCarga(new Noted<cargo::TipoCargaEmbarcador2>("tipo"));
             c->SetTransportador(new Noted<cargo::Empresa3>("transportador"));
             auto* pedido = new Noted<cargo::Pedido7>("pedido");
             // The sender belongs to the order, so it is logged straight after it and before the
             // cargo's own single records, which follow as type, carrier and vehicle whatever
             // order they were set in.
             pedido->SetRemetente(new Noted<cargo::Pessoa2>("remetente"));
             c->SetPedidos({pedido});
             c->SetMotoristas({new Noted<cargo::Motorista6>("motorista")});
             return c;
         }, "motorista (0 dates, 0 decimals)\npedido (0 dates, 0 decimals)\nremetente (0 dates, 0 decimals)\n"
            "tipo (0 dates, 0 decimals)\ntransportador (0 dates, 0 decimals)\nveiculo (0 dates, 0 decimals)\n"},
        {"a grouped cargo's children", [] {
             auto* g = new cargo::CargaAgrupadaAguardandoIntegracao2;
             g->SetCargasFilhas({new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 1"),
                                 new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 2"),
                                 new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 3")});
             return g;
         }, "filha 1 (0 dates, 0 decimals)\nfilha 2 (0 dates, 0 decimals)\nfilha 3 (0 dates, 0 decimals)\n"},
        {"a loading page's envelope: the page, then its three records", [] {
             auto* page = new Noted<cargo::PaginacaoOfCarregamentoYCIsJlsP2>("pagina");
             page->SetItens({new Noted<cargo::Carregamento3>("carregamento 1"), new Noted<cargo::Carregamento3>("carregamento 2"),
                             new Noted<cargo::Carregamento3>("carregamento 3")});
             auto* e = new cargo::RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2;
             // The envelope owns the page and the page owns its items, so deleting the envelope
             // alone must release all four. The envelope is not a Noted record and does not appear
             // in the log.
             e->SetObjeto(page);
             return e;
         }, "pagina (0 dates, 0 decimals)\ncarregamento 1 (0 dates, 0 decimals)\ncarregamento 2 (0 dates, 0 decimals)\n"
            "carregamento 3 (0 dates, 0 decimals)\n"},
        {"an envelope of a page of int: the page, which owns nothing", [] {
             auto* page = new Noted<cargo::PaginacaoOfint2>("pagina de int");
             // The items are plain numbers held by value, so the page's own line is the only one
             // expected.
             page->SetItens({1, 2, 3});
             auto* e = new cargo::RetornoOfPaginacaoOfint51p1vPsU2;
             e->SetObjeto(page);
             return e;
         }, "pagina de int (0 dates, 0 decimals)\n"},
        {"cancellation details: nothing to free but themselves", [] {
             auto* c = new cargo::CargaCancelamento4;
             c->SetSituacaoCancelamento(cargo::RetornoSolicitacaoCancelamento::EmCancelamento);
             c->SetUsuarioZererorozivar("joao");
             // An empty log is the expected result here; the live counts after the loop's delete
             // are what show that the record itself has gone.
             return c;
         }, ""},
        {"an envelope of strings: nothing to free but itself", [] {
             auto* e = new cargo::RetornoOfArrayOfstringuHEDJ7Dj2;
             e->SetObjeto({"a", "b"});
             return e;
         }, ""},
    };
    // Records are counted against this starting value, while dates and decimals are compared with
    // zero. It is taken before the first case builds anything.
    const int base = TRemotable::LiveCount();
    gFreed.clear();
    for (const Case& c : cases) {
        // Deletes through the base pointer, so the whole chain of destructors runs, starting from
        // the actual record class.
        delete c.make();
        EXPECT_EQ(FreedList(), QString::fromUtf8(c.freed)) << c.what;
        // Covers the records that leave no log line, such as the plain outer ones: a child that
        // was not freed would keep the count above the starting value.
        EXPECT_EQ(TRemotable::LiveCount(), base) << c.what;
        EXPECT_EQ(TXSDateTime::LiveCount(), 0) << c.what;
        EXPECT_EQ(TXSDecimal::LiveCount(), 0) << c.what;
    }
}
