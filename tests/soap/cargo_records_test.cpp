// The cargo endpoint's shipper, fleet, order, NF-e and CT-e records as they travel: a loading with its
// driver, carrier and vehicle tree against its expected wire form, members whose types differ from
// their namesakes, records that nest each other, and what each record frees.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSCargas.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_cargo_records_test {

using namespace korvel::net::soap;
namespace cargo = korvel::soap::WSCargas;

namespace {

// Must stay above kLabels, whose keys are built from it: namespace-scope objects in one source
// file are initialised from top to bottom.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// Short labels for the namespaces of the expected trees.
const std::map<QString, QString> kLabels = {
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga", "montagem"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido", "pedido"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Frota", "frota"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.NFe", "nfe"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.CTe", "cte"},
    {kDc + "Dominio.ObjetosDeValor.WebService.CTe", "wscte"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Pedido", "wspedido"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Documentos", "documentos"},
    {"http://schemas.microsoft.com/2003/10/Serialization/Arrays", "arrays"},
};

// One line per element: indentation, namespace label, local name, then its text or " nil".
QString Tree(const QByteArray& xml) { return soaptest::WireTree(xml, kLabels); }

// Writes the record under the name and namespace its own class info carries, then renders that XML
// through the overload above. A root such as "carga:Motorista" in an expected tree therefore comes
// from the record and not from the test.
QString Tree(const TRemotable& c) {
    return Tree(ContractToXml(c, c.soap_class().xmlName, c.soap_class().ns));
}

// Returns an object on the heap that belongs to the caller until a list or member setter hands it
// to another record. Both members are assigned even when the order is 0, so both appear on the
// wire.
cargo::Veiculo4* Vehicle(const char* placa, int ordem) {
    auto* v = new cargo::Veiculo4;
    v->SetOrdemReboque(ordem);
    v->SetPlaca(placa);
    return v;
}

} // namespace

// The setters run in a different order from the expected tree, so the comparison fails if members
// were written in call order. The same tree is then checked after a round trip through the reader.
TEST(SoapCargoRecords, ALoadingWithItsDriverCarrierAndVehicleTreeTravelsInItsRecordsOrderAndNamespaces) {
    // Counts are compared with this starting value, so records already alive elsewhere in the
    // process do not matter. Everything below lives in an inner scope, so the loading and its
    // read-back copy are both destroyed before the final count.
    const int base = TRemotable::LiveCount();
    {
        cargo::Carregamento3 carregamento;
        auto* portador = new cargo::Pessoa2;
        portador->SetCPFCNPJ("123.456.789-09");
        portador->SetIndicadorIE(cargo::IndicadorIE::NaoContribuinte);
        auto* banco = new cargo::DadosBancarios2;
        banco->SetPortadorConta(portador);
        banco->SetNumeroConta("12345-6");
        auto* transportador = new cargo::Empresa3;
        transportador->SetCNPJ("12.345.678/0001-90");
        // An assigned false is still written, as "Ativo=false". What decides whether a member is
        // written is that it was assigned, not its value.
        transportador->SetAtivo(false);
        auto* motorista = new cargo::Motorista6;
        motorista->SettipoMotorista(cargo::TipoMotorista::Terceiro);
        motorista->SetTransportador(transportador);
        // The accent and the ampersand exercise encoding and escaping: a bare & is not legal in
        // XML text, yet the tree must show the name unchanged.
        motorista->SetNome("José da Silva & Filhos");
        motorista->SetDadosBancarios(banco);
        motorista->SetAtivo(true);
        auto* segundo = Vehicle("REB0002", 2);
        // REB0003 hangs under REB0002, which hangs under the tractor ABC1D23, so the vehicle type
        // nests in itself three levels deep.
        segundo->SetReboques({Vehicle("REB0003", 1)});
        auto* trator = Vehicle("ABC1D23", 0);
        trator->SetReboques({Vehicle("REB0001", 1), segundo});
        carregamento.SetVeiculo(trator);
        // Assigning null differs from not assigning: this member is written as a nil element,
        // while untouched members such as Observacao are left out altogether.
        carregamento.SetReboque1(nullptr);
        carregamento.SetProtocolosPedidos({10, 20});
        carregamento.SetProtocoloCarregamento(0);
        carregamento.SetNumeroCarregamento("CAR-7");
        carregamento.SetMotorista(motorista);
        // The 1 is the loading itself. The 8 are the holder, bank data, carrier, driver and four
        // vehicles; the null trailer and the list of ints add nothing.
        EXPECT_EQ(TRemotable::LiveCount(), base + 1 + 8);

        // Members come in ordinal name order, so the lower-case tipoMotorista follows
        // Transportador. Each member takes the namespace of the record that declares it:
        // DadosBancarios is labelled carga inside the driver, but its own members are labelled
        // pessoas.
        const QString expected =
            "carga:Carregamento\n"
            "  carga:Motorista\n"
            "    carga:Ativo=true\n"
            "    carga:DadosBancarios\n"
            "      pessoas:NumeroConta=12345-6\n"
            "      pessoas:PortadorConta\n"
            "        pessoas:CPFCNPJ=123.456.789-09\n"
            "        pessoas:IndicadorIE=NaoContribuinte\n"
            "    carga:Nome=José da Silva & Filhos\n"
            "    carga:Transportador\n"
            "      pessoas:Ativo=false\n"
            "      pessoas:CNPJ=12.345.678/0001-90\n"
            "    carga:tipoMotorista=Terceiro\n"
            "  carga:NumeroCarregamento=CAR-7\n"
            "  carga:ProtocoloCarregamento=0\n"
            "  carga:ProtocolosPedidos\n"
            "    arrays:int=10\n"
            "    arrays:int=20\n"
            "  carga:Reboque1 nil\n"
            "  carga:Veiculo\n"
            "    frota:OrdemReboque=0\n"
            "    frota:Placa=ABC1D23\n"
            "    frota:Reboques\n"
            "      frota:Veiculo\n"
            "        frota:OrdemReboque=1\n"
            "        frota:Placa=REB0001\n"
            "      frota:Veiculo\n"
            "        frota:OrdemReboque=2\n"
            "        frota:Placa=REB0002\n"
            "        frota:Reboques\n"
            "          frota:Veiculo\n"
            "            frota:OrdemReboque=1\n"
            "            frota:Placa=REB0003\n";
        // Root name and namespace are spelled out here, while the last check of this block takes
        // them from the class. Both must give the same expected tree.
        const QByteArray xml = ContractToXml(carregamento, "Carregamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga");
        EXPECT_EQ(Tree(xml), expected);

        // Read back, the reply builds the same tree with the same members assigned.
        std::unique_ptr<TRemotable> back(ContractFromXml(xml, cargo::Carregamento3::kInfo));
        // The cast is unchecked and relies on the reader having been given the class info of this
        // same type.
        auto* c = static_cast<cargo::Carregamento3*>(back.get());
        // These assertions end the test on a null pointer, before the chained calls below would
        // dereference it.
        ASSERT_NE(c->Motorista(), nullptr);
        ASSERT_NE(c->Motorista()->DadosBancarios(), nullptr);
        ASSERT_NE(c->Motorista()->DadosBancarios()->PortadorConta(), nullptr);
        EXPECT_EQ(c->Motorista()->DadosBancarios()->PortadorConta()->IndicadorIE(), cargo::IndicadorIE::NaoContribuinte);
        EXPECT_TRUE(c->Motorista()->Transportador()->Ativo_Specified());
        // SimplesNacional was never assigned, so it was absent from the XML and must stay
        // unspecified. Ativo was sent as false and must count as specified.
        EXPECT_FALSE(c->Motorista()->Transportador()->SimplesNacional_Specified());
        // A nil element reads back as specified with a null pointer, which keeps it distinct from
        // an absent one.
        EXPECT_TRUE(c->Reboque1_Specified());
        EXPECT_EQ(c->Reboque1(), nullptr);
        ASSERT_EQ(c->Veiculo()->Reboques().size(), 2);
        // Index 1 is REB0002, so this also checks that the list kept its order. The size assertion
        // above guards the index.
        EXPECT_EQ(c->Veiculo()->Reboques()[1]->Reboques()[0]->Placa(), "REB0003");
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(c->ProtocolosPedidos(), (QList<int>{10, 20}));
        EXPECT_FALSE(c->Observacao_Specified());
        // Writing the copy again covers the members not checked one by one above.
        EXPECT_EQ(Tree(*c), expected);
    }
    // The loading freed its driver with the bank data, holder and carrier, and all four vehicles.
    EXPECT_EQ(TRemotable::LiveCount(), base);
}

TEST(SoapCargoRecords, OnlyAssignedMembersAreWrittenWithTheTypeOfTheirOwnRecord) {
    // make returns a new record that the loop takes over, what names the case when it fails, and
    // tree is the expected rendering in UTF-8.
    struct Case {
        const char* what;
        std::function<TRemotable*()> make;
        const char* tree;
    };
    // Each lambda returns a pointer to its own record type, which std::function converts to the
    // TRemotable base pointer.
    const Case cases[] = {
        {"a driver with only its type", [] {
             auto* m = new cargo::Motorista6;
             m->SettipoMotorista(cargo::TipoMotorista::Todos);
             return m;
         }, "carga:Motorista\n  carga:tipoMotorista=Todos\n"},
        {"CNPJ lists of an operation type", [] {
             // Items of a text list are written as arrays:string, where the int lists elsewhere
             // use arrays:int.
             auto* t = new cargo::TipoOperacao2;
             t->SetCNPJsDaOperacao({"11.111.111/0001-11", "22.222.222/0001-22"});
             t->SetCodigoIntegracao("OP-1");
             return t;
         }, "carga:TipoOperacao\n  carga:CNPJsDaOperacao\n    arrays:string=11.111.111/0001-11\n"
            "    arrays:string=22.222.222/0001-22\n  carga:CodigoIntegracao=OP-1\n"},
        {"a port's integer code and its address", [] {
             // The integration code is a number here but text in the operation type above. The
             // address has no member assigned, yet it is written as an empty element, without nil,
             // because the object itself was assigned.
             auto* p = new cargo::Porto2;
             p->SetCodigoIntegracao(7);
             p->SetLocalidade(new cargo::Endereco2);
             p->SetDiasAntesDoPodParaEnvioDaDocumentacao(3);
             return p;
         }, "carga:Porto\n  carga:CodigoIntegracao=7\n  carga:DiasAntesDoPodParaEnvioDaDocumentacao=3\n  carga:Localidade\n"},
        {"a container's integer tare", [] {
             auto* c = new cargo::Container2;
             c->SetTara(2200);
             return c;
         }, "carga:Container\n  carga:Tara=2200\n"},
        {"a container type's decimal tare", [] {
             // The decimal is written from its value and not from the text it was parsed from:
             // "2200.50" goes out as 2200.5.
             auto* t = new cargo::TipoContainer2;
             auto* d = new TXSDecimal;
             d->XSToNative("2200.50");
             t->SetTara(d);
             return t;
         }, "carga:TipoContainer\n  carga:Tara=2200.5\n"},
        {"a product with two branch entries", [] {
             // Two branch entries with nothing assigned still give two elements, so the list keeps
             // its length. The list belongs to pedido, its items to wspedido.
             auto* p = new cargo::Produto3;
             p->SetFiliais({new cargo::Filiais2, new cargo::Filiais2});
             p->SetCodigoProduto("P-1");
             return p;
         }, "pedido:Produto\n  pedido:CodigoProduto=P-1\n  pedido:Filiais\n    wspedido:Filiais\n    wspedido:Filiais\n"},
        {"an invoice's cargo type record beside its cargo type text", [] {
             auto* n = new cargo::NotaFiscal5;
             auto* tipo = new cargo::TipoCargaEmbarcador2;
             tipo->SetCodigoIntegracao("TC");
             n->SetTipoCarga(tipo);
             n->SetTipoDeCarga("Granel");
             return n;
         }, "nfe:NotaFiscal\n  nfe:TipoCarga\n    carga:CodigoIntegracao=TC\n  nfe:TipoDeCarga=Granel\n"},
        {"an annulment CT-e", [] {
             // The date is a date object here and its -03:00 offset must survive both trips. The
             // integration CT-e below holds its issue date as plain text, which passes through in
             // its own format.
             auto* c = new cargo::CTe3;
             auto* anulacao = new cargo::CTeAnulacao2;
             anulacao->SetChaveCTeAnulado("35240112345678000190570010000001231000001234");
             auto* data = new TXSDateTime;
             data->XSToNative("2024-01-15T10:00:00-03:00");
             anulacao->SetDataAnulacao(data);
             c->SetCTeAnulacao(anulacao);
             c->SetTipoCTE(cargo::TipoCTE::Anulacao);
             return c;
         }, "cte:CTe\n  cte:CTeAnulacao\n    cte:ChaveCTeAnulado=35240112345678000190570010000001231000001234\n"
            "    cte:DataAnulacao=2024-01-15T10:00:00-03:00\n  cte:TipoCTE=Anulacao\n"},
        {"an integration CT-e's text date and order protocols", [] {
             auto* c = new cargo::CTe4;
             c->SetProtocolosDePedidos({10, 20, 30});
             c->SetDataEmissao("15/01/2024 10:00");
             return c;
         }, "wscte:CTe\n  wscte:DataEmissao=15/01/2024 10:00\n  wscte:ProtocolosDePedidos\n    arrays:int=10\n"
            "    arrays:int=20\n    arrays:int=30\n"},
        {"a documentation protocol never assigned", [] { return new cargo::Protocolos3; }, "documentos:Protocolos\n"},
    };
    for (const Case& c : cases) {
        // Takes ownership of the record and, through it, of the children the lambda attached.
        std::unique_ptr<TRemotable> record(c.make());
        EXPECT_EQ(Tree(*record), QString::fromUtf8(c.tree)) << c.what;
        // Each comes back as it went.
        std::unique_ptr<TRemotable> back(ContractFromXml(
            ContractToXml(*record, record->soap_class().xmlName, record->soap_class().ns), record->soap_class()));
        EXPECT_EQ(Tree(*back), QString::fromUtf8(c.tree)) << c.what;
    }
}

TEST(SoapCargoRecords, LongMembersKeepValuesAboveTheIntRange) {
    cargo::ModalAereo2 aereo;
    // 3000000000 is above 2147483647, the largest 32-bit signed int, so a member narrowed to int
    // anywhere on the way would come back changed.
    aereo.SetNumeroMinuta(qint64(3000000000));
    cargo::Protocolos3 protocolo;
    // The conversion has to come before the shift, since shifting a 32-bit int by 40 is undefined.
    // The value is 1099511627776.
    protocolo.SetProtocolo(qint64(1) << 40);
    std::unique_ptr<TRemotable> a(ContractFromXml(ContractToXml(aereo, "ModalAereo", aereo.soap_class().ns), cargo::ModalAereo2::kInfo));
    std::unique_ptr<TRemotable> p(ContractFromXml(ContractToXml(protocolo, "Protocolos", protocolo.soap_class().ns), cargo::Protocolos3::kInfo));
    EXPECT_EQ(static_cast<cargo::ModalAereo2*>(a.get())->NumeroMinuta(), qint64(3000000000));
    EXPECT_EQ(static_cast<cargo::Protocolos3*>(p.get())->Protocolo(), qint64(1) << 40);
}

TEST(SoapCargoRecords, RecordsFreeTheirWholeTreeAndNothingTheyNoLongerHold) {
    const int base = TRemotable::LiveCount();
    {
        // Two order blocks of three loading blocks each, and an array of ints that is not walked.
        cargo::Carregamento3 carregamento;
        QList<cargo::BlocosPedidosCarregamento2*> pedidos;
        for (int i = 0; i < 2; ++i) {
            auto* p = new cargo::BlocosPedidosCarregamento2;
            p->SetBlocosCarregamento({new cargo::BlocoCarregamento3, new cargo::BlocoCarregamento3, new cargo::BlocoCarregamento3});
            pedidos << p;
        }
        // The local list and the record refer to the same blocks. The list's destructor does not
        // delete what its pointers refer to, so only the loading frees them.
        carregamento.SetBlocosPedidosCarregamento(pedidos);
        carregamento.SetProtocolosPedidos({1, 2, 3});
        // Two order blocks with three loading blocks each make 2 * (1 + 3) = 8, plus the loading.
        // The three ints are not records and add nothing.
        EXPECT_EQ(TRemotable::LiveCount(), base + 1 + 8);
    }
    EXPECT_EQ(TRemotable::LiveCount(), base);

    // Created outside the scope below so that it can outlive the vehicle that holds it for a
    // while.
    auto* primeiro = new cargo::Modelo2;
    {
        // A replaced model stays with the caller.
        cargo::Veiculo4 veiculo;
        veiculo.SetModelo(primeiro);
        auto* segundo = new cargo::Modelo2;
        segundo->SetMarca(new cargo::Marca2);
        // The setter drops the first model without deleting it, so from here on the vehicle owns
        // only the second one and its brand.
        veiculo.SetModelo(segundo);
        EXPECT_EQ(veiculo.Modelo(), segundo);
    }
    // The vehicle, the second model and its brand are gone; the one record left is the replaced
    // model.
    EXPECT_EQ(TRemotable::LiveCount(), base + 1);
    // Without this delete the counts in the blocks below would all be one too high.
    delete primeiro;

    {
        // A person's bank data names the holder, itself a person with bank data of its own.
        cargo::Pessoa2 pessoa;
        auto* dados = new cargo::DadosBancarios2;
        auto* portador = new cargo::Pessoa2;
        portador->SetDadosBancarios(new cargo::DadosBancarios2);
        dados->SetPortadorConta(portador);
        dados->SetBanco(new cargo::Banco2);
        pessoa.SetDadosBancarios(dados);
        EXPECT_EQ(pessoa.DadosBancarios(), dados);
        EXPECT_EQ(pessoa.DadosBancarios()->PortadorConta(), portador);
        // The five are the person, its bank data, the bank, the holder and the holder's own bank
        // data.
        EXPECT_EQ(TRemotable::LiveCount(), base + 5);
    }
    EXPECT_EQ(TRemotable::LiveCount(), base);

    {
        // Dates and decimals of a lot, and decimals beside the invoices of a previous CT-e.
        cargo::Lote2 lote;
        lote.SetDataFabricacao(new TXSDateTime);
        lote.SetDataValidade(new TXSDateTime);
        lote.SetQuantidadeLote(new TXSDecimal);
        cargo::CTeAnterior2 anterior;
        anterior.SetNotas({new cargo::CTeAnteriorNota2, new cargo::CTeAnteriorNota2});
        anterior.SetPesoTotal(new TXSDecimal);
        anterior.SetValorMercadoria(new TXSDecimal);
        anterior.SetValorTotal(new TXSDecimal);
        // Dates and decimals have counters of their own, compared here with absolute numbers, so
        // no other such object may be alive at this point. The four decimals are one from the lot
        // and three from the previous CT-e.
        EXPECT_EQ(TXSDateTime::LiveCount(), 2);
        EXPECT_EQ(TXSDecimal::LiveCount(), 4);
        // Only the lot, the previous CT-e and its two invoices count as records; the dates and
        // decimals do not.
        EXPECT_EQ(TRemotable::LiveCount(), base + 4);
        // Declared after the counts above, so it is not part of the four records.
        cargo::Lote2 vazio;  // holds no object, frees nothing
    }
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
    EXPECT_EQ(TRemotable::LiveCount(), base);
}

} // namespace soap_cargo_records_test
