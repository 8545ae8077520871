// Contracts as the runtime writes and reads them: every registered class filled in every member and
// read back equal, the assigned flag deciding what is written, namespaces of nested records, values
// in their XML Schema forms, and what a contract frees when it is destroyed.
#include "platform/core/datetime.h"
#include "platform/net/soap.h"
#include "soap/WSCargas.h"
#include "soap/WS_CEP.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_contracts_test {

using namespace korvel::net::soap;
using korvel::Variant;
namespace cargo = korvel::soap::WSCargas;

namespace {

// Common start of the data-contract namespaces; each test appends the part that belongs to its
// record.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// Fills every member of a contract with a value that tells members apart; nested contracts go two
// levels deep, the third is nil, and arrays of contracts below that depth are empty.
void Fill(TRemotable& c, int depth, int seed);

// Fills the new object one level deeper than the depth it is given. The raw pointer passes to the
// slot it is stored in, and the contract holding that slot frees it.
TRemotable* NewFilled(const ClassInfo& cls, int depth, int seed) {
    TRemotable* o = cls.create();
    Fill(*o, depth + 1, seed);
    return o;
}

// Picks one of seven variant kinds by the remainder: seed 10 leaves 3 and gives the boolean true,
// seed 8 leaves 1 and gives 8000024. The product is formed in 64 bits because large seeds exceed
// an int. The byte array states its length, as it begins with a zero byte.
Variant AnyFor(int seed) {
    switch (seed % 7) {
    case 0: return Variant(QStringLiteral("texto <&> ç %1").arg(seed));
    case 1: return Variant(qint64(seed) * 1000003);
    case 2: return Variant(seed + 0.25);
    case 3: return Variant(seed % 2 == 0);
    case 4: return Variant::Null();
    case 5: return Variant::FromDate(korvel::EncodeDate(2024, 2, 29) + 0.5);
    default: return Variant(QByteArray("\x00\x01\xfe", 3));
    }
}

// Works from the class's member table, so a new member of a known kind is covered without a change
// here. It writes the slots directly instead of calling the setters and therefore has to mark each
// member as assigned itself.
void Fill(TRemotable& c, int depth, int seed) {
    const ClassInfo& cls = c.soap_class();
    for (int i = 0; i < cls.memberCount; ++i) {
        const MemberInfo& m = cls.members[i];
        SoapValue& v = c.soap_slot(i);
        // Bounded, so that seeds of records nested many levels deep do not overflow.
        const int s = int((qint64(seed) * 31 + i) % 1000003);
        switch (m.kind) {
        case Kind::String: v.text = QStringLiteral("%1 — São João & <%2>").arg(m.name).arg(s); break;
        case Kind::Int: v.integer = -s; break;
        // Shifted beyond 32 bits so that a reader that cuts the value to an int is caught: 1
        // becomes 8589934592. With s below 1000003 the result stays well inside 64 bits.
        case Kind::Long: v.integer = qint64(s) << 33; break;
        // A tenth has no exact binary form, so the value comes back equal only if enough digits
        // are written.
        case Kind::Double: v.real = s + 0.1; break;
        case Kind::Boolean: v.integer = s % 2; break;
        case Kind::DateTime:
            v.dateTime = new TXSDateTime;
            // The day runs from 10 to 27, which is two digits long and valid in November: s = 33
            // gives 10 + 15 = 25. Milliseconds and offset are set so that losing either makes a
            // difference.
            v.dateTime->XSToNative(QStringLiteral("2023-11-%1T08:15:30.250-03:00").arg(10 + s % 18));
            break;
        case Kind::Decimal:
            v.decimal = new TXSDecimal;
            // Twenty digits before the point exceed what a double or a 64-bit integer holds, so a
            // conversion through either would show.
            v.decimal->XSToNative(QStringLiteral("-12345678901234567890.%1").arg(s));
            break;
        case Kind::AnyType: v.any = AnyFor(s); break;
        case Kind::Enumeration: {
            const auto* e = static_cast<const EnumInfo*>(m.type);
            // With four identifiers, s = 33 gives 33 % 3 + 1 = 1. The divisor is the number of
            // identifiers less one, so the enumeration needs at least two of them.
            v.integer = (s % (e->Values().size() - 1)) + 1;  // never ordinal 0, so a lost value shows
            break;
        }
        case Kind::Contract:
            // Counting the root as depth 0, single nested contracts are created at depths 1, 2 and
            // 3, and those at depth 3 hold nil. Without the limit, a class that contains itself
            // would recurse without end.
            v.object = depth < 3 ? NewFilled(*static_cast<const ClassInfo*>(m.type), depth, s) : nullptr;
            break;
        // Five letters, a zero byte and ff make the length 7. It has to be given, since a
        // constructor that looks for the terminator would stop at the zero.
        case Kind::ByteStream: v.bytes = QByteArray("bytes\x00\xff", 7); break;
        case Kind::Array: {
            const auto* a = static_cast<const ArrayInfo*>(m.type);
            switch (a->itemKind) {
            case Kind::Contract:
                // Records that hold arrays of themselves (trailers of a vehicle) stop at the same depth.
                if (depth >= 3) break;
                // The nil item in the middle must keep its place when read back. Items are filled
                // two levels below this record, because NewFilled adds one to the depth + 1 passed
                // here; lists therefore end sooner than single nested contracts.
                v.objects = {NewFilled(*static_cast<const ClassInfo*>(a->itemType), depth + 1, s), nullptr,
                             NewFilled(*static_cast<const ClassInfo*>(a->itemType), depth + 1, s + 1)};
                break;
            case Kind::String: v.strings = {QStringLiteral("um"), QString(), QStringLiteral("três")}; break;
            case Kind::Int: v.ints = {0, -7, s}; break;
            // Ordinals of an enumeration share the ints list with plain integers. The value 5
            // requires the item enumeration to have at least six identifiers.
            case Kind::Enumeration: v.ints = {1, 5, 0}; break;
            // Neighbouring seeds give items of different kinds in one list: s = 33 yields a date,
            // a byte array and a double.
            case Kind::AnyType: v.anys = {AnyFor(s), AnyFor(s + 1), AnyFor(s + 4)}; break;
            // An array whose items are bytes is kept in the single bytes slot and not in a list.
            case Kind::ByteStream: v.bytes = QByteArray("\x01\x02\x03", 3); break;
            default: break;
            }
            break;
        }
        }
        // Nil objects and empty lists are marked too, so they count as assigned and have to appear
        // in the XML.
        c.soap_mark(i);
    }
}

// Differences between two contracts, member by member; empty when equal.
QString Diff(const TRemotable* a, const TRemotable* b, const QString& path) {
    // At this point at least one side is null, so the pointers are equal only if both are, and two
    // nils count as equal.
    if (!a || !b) return (a == b) ? QString() : path + ": one side is nil";
    // Classes are told apart by the address of their description, which works because each class
    // refers to one shared ClassInfo.
    if (&a->soap_class() != &b->soap_class()) return path + ": classes differ";
    const ClassInfo& cls = a->soap_class();
    QString out;
    for (int i = 0; i < cls.memberCount; ++i) {
        const MemberInfo& m = cls.members[i];
        const QString at = path + "." + m.name;
        // When the flags differ the values are not compared, as that would only report the same
        // loss twice.
        if (a->soap_assigned(i) != b->soap_assigned(i)) { out += at + ": assigned flag\n"; continue; }
        const SoapValue &x = a->soap_value(i), &y = b->soap_value(i);
        bool same = true;
        switch (m.kind) {
        case Kind::String: same = x.text == y.text; break;
        case Kind::Int: case Kind::Long: case Kind::Boolean: case Kind::Enumeration: same = x.integer == y.integer; break;
        // Exact comparison is intended: the written text must lead back to the very same double.
        case Kind::Double: same = x.real == y.real; break;
        // Each contract holds its own object, so the contents are compared and not the pointers;
        // null matches only null.
        case Kind::DateTime: same = (!x.dateTime && !y.dateTime) || (x.dateTime && y.dateTime && *x.dateTime == *y.dateTime); break;
        case Kind::Decimal: same = (!x.decimal && !y.decimal) || (x.decimal && y.decimal && *x.decimal == *y.decimal); break;
        // The type is compared as well, so a value that comes back as another kind is reported
        // whatever == makes of the pair.
        case Kind::AnyType: same = x.any == y.any && x.any.type() == y.any.type(); break;
        case Kind::ByteStream: same = x.bytes == y.bytes; break;
        // The nested call adds its own lines with the longer path, so same stays true and no
        // second line is written for the outer member.
        case Kind::Contract: out += Diff(x.object, y.object, at); break;
        case Kind::Array:
            // The sizes are compared first because the loop indexes both lists by the same
            // counter. A difference in the second item is reported under a path ending in [1].
            if (x.objects.size() != y.objects.size()) { same = false; break; }
            for (int k = 0; k < x.objects.size(); ++k) out += Diff(x.objects[k], y.objects[k], at + QString("[%1]").arg(k));
            same = x.strings == y.strings && x.ints == y.ints && x.anys == y.anys && x.bytes == y.bytes;
            break;
        }
        if (!same) out += at + ": value\n";
    }
    return out;
}

// Nodes are handles into the returned document, so callers must keep it in a variable for as long
// as they use them. On a parse error the XML is printed and the test goes on with what was loaded.
pugi::xml_document Parse(const QByteArray& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    return doc;
}

// Builds the {namespace}local form in which the soaptest helpers give names.
QString Q(const QString& ns, const char* local) { return QStringLiteral("{%1}%2").arg(ns, local); }

} // namespace

TEST(SoapContracts, EveryRegisteredClassTravelsAndComesBackEqual) {
    int classes = 0;
    // Runs over the registry rather than a list of classes, so a newly registered contract is
    // tested at once; only the expected total at the end has to be adjusted.
    for (const RegisteredType& t : RemClassRegistry().Types()) {
        if (t.category != TypeCategory::Class) continue;
        const auto& cls = *static_cast<const ClassInfo*>(t.info);
        ++classes;
        // Taken before the inner block, whose end destroys both the sent and the read contract.
        // Whatever is still counted afterwards was not freed by its owner.
        const int liveBefore = TRemotable::LiveCount();
        {
            std::unique_ptr<TRemotable> sent(cls.create());
            // The running number serves as seed, so the classes are not all filled with the same
            // values.
            Fill(*sent, 0, classes);
            const QByteArray xml = ContractToXml(*sent, t.XmlName(), t.ns);
            std::unique_ptr<TRemotable> back(ContractFromXml(xml, cls));
            EXPECT_EQ(Diff(sent.get(), back.get(), cls.name), QString()) << xml.constData();
            // Every assigned member is an element of the written contract, in declaration order.
            pugi::xml_document doc = Parse(xml);
            QStringList names;
            // The full member list can be expected here because Fill has marked every member as
            // assigned.
            for (int i = 0; i < cls.memberCount; ++i) names << cls.members[i].name;
            QStringList written;
            for (pugi::xml_node c : doc.document_element().children()) {
                const QString n = soaptest::LocalName(c);
                // A list that travels unbounded is one element per item.
                const int m = cls.MemberIndex(n);
                // Folds a run of equal names into one: a, a, b becomes a, b. This applies only to
                // members flagged as unbounded; any other repeated element stays in the list twice
                // and fails the comparison.
                if (!written.isEmpty() && written.last() == n && m >= 0 && (cls.members[m].flags & kUnbounded)) continue;
                written << n;
            }
            EXPECT_EQ(written, names) << cls.name;
        }
        EXPECT_EQ(TRemotable::LiveCount(), liveBefore) << cls.name << " frees what it owns";
    }
    // Comes to 1101 classes. Without this check the loop would also pass if registrations were
    // missing, since it would just have fewer rounds.
    EXPECT_EQ(classes, 2 * (234 + 87 + 119 + 47) + 2 + 2 * 44 + (27 + 2 * 4) + 2)
        << "the contract pairs of the cargo, NF-e, CT-e and MDF-e endpoints, the postal-code record and the received-documents "
           "record, the risk-management pairs, the trip-planning records and pairs and the freight-payment records";
    // Compared with zero and not with a starting count, so no decimal or date may be alive from
    // elsewhere in the program when this test ends.
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
}

TEST(SoapContracts, OnlyAssignedOptionalMembersAreWrittenAndZeroCounts) {
    cargo::Filial3 filial;
    EXPECT_FALSE(filial.Codigo_Specified());
    pugi::xml_document empty = Parse(ContractToXml(filial, "Filial", kDc + "Dominio.ObjetosDeValor"));
    EXPECT_EQ(soaptest::QName(empty.document_element()), Q(kDc + "Dominio.ObjetosDeValor", "Filial"));
    EXPECT_TRUE(soaptest::ChildNames(empty.document_element()).isEmpty());

    // Zero is also what an unset Codigo would read as, so the assigned flag alone can tell the two
    // states apart.
    filial.SetCodigo(0);
    EXPECT_TRUE(filial.Codigo_Specified());
    pugi::xml_document one = Parse(ContractToXml(filial, "Filial", kDc + "Dominio.ObjetosDeValor"));
    EXPECT_EQ(soaptest::ChildNames(one.document_element()), QStringList{Q(kDc + "Dominio.ObjetosDeValor", "Codigo")});
    EXPECT_STREQ(one.document_element().first_child().text().get(), "0");

    // Each case assigns a single member the value it would read as when unset: false, an empty
    // string, 0 or the first identifier. A writer that skipped empty values instead of asking the
    // flag would fail every one of them.
    struct Case { const char* member; std::function<void(cargo::Empresa4&)> assign; const char* text; };
    const Case cases[] = {
        {"StatusEmail", [](cargo::Empresa4& e) { e.SetStatusEmail(false); }, "false"},
        {"CNPJ", [](cargo::Empresa4& e) { e.SetCNPJ(QString()); }, ""},
        {"CodigoIBGECidade", [](cargo::Empresa4& e) { e.SetCodigoIBGECidade(0); }, "0"},
        {"TipoInclusaoPedagioBaseCalculoICMS",
         [](cargo::Empresa4& e) { e.SetTipoInclusaoPedagioBaseCalculoICMS(cargo::TipoInclusaoPedagioBaseCalculoICMS::UsarPadrao); },
         "UsarPadrao"},
    };
    for (const Case& c : cases) {
        cargo::Empresa4 empresa;
        c.assign(empresa);
        pugi::xml_document doc = Parse(ContractToXml(empresa, "Empresa", kDc + "Dominio.ObjetosDeValor"));
        // Exactly one element: the assigned member is there and no unassigned one came along.
        ASSERT_EQ(soaptest::ChildNames(doc.document_element()).size(), 1) << c.member;
        EXPECT_EQ(soaptest::LocalName(doc.document_element().first_child()), QString(c.member));
        EXPECT_STREQ(doc.document_element().first_child().text().get(), c.text) << c.member;
    }
}

TEST(SoapContracts, NestedRecordsAreWrittenInTheirOwnNamespaces) {
    // The address and the country live in one namespace and the city between them in another, so
    // the writer has to change the namespace on the way down and change it back.
    const QString loc = kDc + "Dominio.ObjetosDeValor.Embarcador.Localidade";
    const QString dov = kDc + "Dominio.ObjetosDeValor";
    cargo::Endereco2 endereco;
    auto* cidade = new cargo::Localidade2;
    cidade->SetIBGE(3550308);
    auto* pais = new cargo::Pais2;
    pais->SetSiglaPais("BR");
    cidade->SetPais(pais);
    // Ownership passes along with each setter: the address on the stack frees the city, and the
    // city frees the country.
    endereco.SetCidade(cidade);
    endereco.SetLogradouro("Rua da Consolação");
    pugi::xml_document doc = Parse(ContractToXml(endereco, "Endereco", loc));
    pugi::xml_node root = doc.document_element();
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma. The
    // element Cidade belongs to the record that declares it; only its children are in the
    // namespace of the city.
    EXPECT_EQ(soaptest::ChildNames(root), (QStringList{Q(loc, "Cidade"), Q(loc, "Logradouro")}));
    pugi::xml_node c = soaptest::ChildNamed(root, "Cidade");
    EXPECT_EQ(soaptest::ChildNames(c), (QStringList{Q(dov, "IBGE"), Q(dov, "Pais")}));
    pugi::xml_node p = soaptest::ChildNamed(c, "Pais");
    EXPECT_EQ(soaptest::ChildNames(p), QStringList{Q(loc, "SiglaPais")});
    EXPECT_EQ(QString::fromUtf8(soaptest::ChildNamed(root, "Logradouro").text().get()), "Rua da Consolação");

    // A nil nested record assigned as such travels as nil and comes back assigned and nil.
    cargo::Localidade2 semPais;
    // Assigning null still sets the flag, so nil is written. That keeps an explicit nil apart from
    // a member that was never set, such as Regiao below.
    semPais.SetPais(nullptr);
    const QByteArray xml = ContractToXml(semPais, "Localidade", dov);
    pugi::xml_document nilDoc = Parse(xml);
    EXPECT_EQ(soaptest::AttributeNs(nilDoc.document_element().first_child(), "http://www.w3.org/2001/XMLSchema-instance", "nil"), "true");
    // The caller owns the contract that is returned. The cast on the next line is valid because
    // the description passed here is that of the same class.
    std::unique_ptr<TRemotable> back(ContractFromXml(xml, cargo::Localidade2::kInfo));
    auto* l = static_cast<cargo::Localidade2*>(back.get());
    EXPECT_TRUE(l->Pais_Specified());
    EXPECT_EQ(l->Pais(), nullptr);
    EXPECT_FALSE(l->Regiao_Specified());
}

TEST(SoapContracts, ArraysTravelAsItemElementsOfTheirNamespace) {
    const QString dov = kDc + "Dominio.ObjetosDeValor";
    const QString log = kDc + "Dominio.ObjetosDeValor.Embarcador.Logistica";
    const QString arrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
    cargo::Cliente2 cliente;
    // A list of variants may mix kinds, so each item must carry its own type: the number 42 is
    // expected as xsd:int.
    cliente.SetCidades({Variant(QStringLiteral("Campinas")), Variant(42)});
    auto* sub = new cargo::SubareaCliente2;
    sub->SetTipoSubarea(cargo::TipoTipoSubareaCliente::Balanca);
    cliente.SetSubareas({sub});
    pugi::xml_document doc = Parse(ContractToXml(cliente, "Cliente", dov));
    pugi::xml_node cidades = soaptest::ChildNamed(doc.document_element(), "Cidades");
    EXPECT_EQ(soaptest::NamespaceOf(cidades), dov);
    // The list element belongs to the record's namespace, while its untyped items take the general
    // arrays namespace. Items that are records, as in Subareas, are named after their contract and
    // use the namespace of that contract.
    EXPECT_EQ(soaptest::ChildNames(cidades), (QStringList{Q(arrays, "anyType"), Q(arrays, "anyType")}));
    EXPECT_EQ(soaptest::AttributeNs(cidades.last_child(), "http://www.w3.org/2001/XMLSchema-instance", "type"), "xsd:int");
    pugi::xml_node subareas = soaptest::ChildNamed(doc.document_element(), "Subareas");
    EXPECT_EQ(soaptest::ChildNames(subareas), QStringList{Q(log, "SubareaCliente")});
    EXPECT_EQ(soaptest::ChildNames(subareas.first_child()), QStringList{Q(log, "TipoSubarea")});
    EXPECT_STREQ(subareas.first_child().first_child().text().get(), "Balanca");
}

TEST(SoapContracts, ValuesTravelInTheirXmlSchemaForms) {
    cargo::FreteRota2 rota;
    EXPECT_FALSE(rota.situacao_Specified());
    auto* valor = new TXSDecimal;
    // Zeros that carry no value are dropped on both sides of the number, so 0001234.5600 is
    // written as 1234.56.
    valor->XSToNative("0001234.5600");
    rota.SetValorFrete(valor);
    rota.SetrotaSemFrete(Variant(true));
    // An assigned null variant still produces its element, which is why tabelas appears in the
    // list of names below.
    rota.Settabelas(Variant::Null());
    pugi::xml_document doc = Parse(ContractToXml(rota, "FreteRota", kDc + "Dominio.ObjetosDeValor.Embarcador.Frete"));
    pugi::xml_node root = doc.document_element();
    QStringList locals;
    for (pugi::xml_node c : root.children()) locals << soaptest::LocalName(c);
    EXPECT_EQ(locals, (QStringList{"ValorFrete", "rotaSemFrete", "tabelas"})) << "situacao is not sent unassigned";
    EXPECT_STREQ(soaptest::ChildNamed(root, "ValorFrete").text().get(), "1234.56");
    EXPECT_STREQ(soaptest::ChildNamed(root, "rotaSemFrete").text().get(), "true");

    cargo::Componente2 componente;
    componente.SetTipoComponenteFrete(cargo::TipoComponenteFrete::PEDAGIO);
    pugi::xml_document c = Parse(ContractToXml(componente, "Componente", kDc + "Dominio.ObjetosDeValor.Embarcador.Frete"));
    EXPECT_STREQ(c.document_element().first_child().text().get(), "PEDAGIO");

    cargo::Justificativa2 justificativa;
    justificativa.SetCodigoIntegradao("J1");
    pugi::xml_document j = Parse(ContractToXml(justificativa, "Justificativa", kDc + "Dominio.ObjetosDeValor.Embarcador.Financeiro"));
    // The element takes the member's name exactly as it is spelled, so correcting the spelling in
    // the contract would change what is sent.
    EXPECT_EQ(soaptest::LocalName(j.document_element().first_child()), "CodigoIntegradao");
}

TEST(SoapContracts, XmlSchemaDatesAndDecimalsAreParsedAndWrittenCanonically) {
    struct DateCase { const char* in; const char* out; };
    // Milliseconds are the finest unit kept, and further digits are cut, not rounded: .12679
    // becomes .126, where rounding would give .127. A fraction is written with three digits or not
    // at all, and the offset is kept rather than converted to another zone.
    const DateCase dates[] = {
        {"2024-02-29T23:59:58", "2024-02-29T23:59:58"},
        {"2024-02-29T23:59:58.5Z", "2024-02-29T23:59:58.500Z"},
        {"2001-10-26T21:32:52.12679+02:00", "2001-10-26T21:32:52.126+02:00"},
        {"1999-01-01T00:00:00-03:30", "1999-01-01T00:00:00-03:30"},
    };
    for (const DateCase& c : dates) {
        TXSDateTime d;
        d.XSToNative(c.in);
        EXPECT_EQ(d.NativeToXS(), QString(c.out)) << c.in;
    }
    TXSDateTime local;
    // A plain date and time carries no zone, so none is written.
    local.SetAsDateTime(korvel::EncodeDate(2023, 7, 1) + korvel::EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(local.NativeToXS(), "2023-07-01T13:45:10");
    // A day that February does not have, a date without a time, an hour out of range and a word:
    // each must raise instead of giving some nearby date.
    for (const char* bad : {"2023-02-30T00:00:00", "2023-01-01", "2023-01-01T25:00:00", "ontem"}) {
        TXSDateTime d;
        EXPECT_THROW(d.XSToNative(bad), ESOAPConvertError) << bad;
    }

    struct DecCase { const char* in; const char* out; };
    // Minus zero loses its sign, a plus sign is accepted but not written, and digits may be
    // missing on one side of the point. The last case has too many digits for a double and must
    // come back unchanged.
    const DecCase decimals[] = {
        {"0", "0"}, {"-0.00", "0"}, {"+001.500", "1.5"}, {".25", "0.25"}, {"12.", "12"},
        {"-98765432109876543210.123456789", "-98765432109876543210.123456789"},
    };
    for (const DecCase& c : decimals) {
        TXSDecimal d;
        d.XSToNative(c.in);
        EXPECT_EQ(d.NativeToXS(), QString(c.out)) << c.in;
    }
    TXSDecimal fromDouble;
    // Expects the short form 0.1 and not the longer expansion of the nearest double.
    fromDouble.SetAsDouble(0.1);
    EXPECT_EQ(fromDouble.NativeToXS(), "0.1");
    // Text without a digit, a decimal comma and an exponent are refused; a lone point counts as
    // having no digits.
    for (const char* bad : {"", "1,5", "1e3", "abc", "."}) {
        TXSDecimal d;
        EXPECT_THROW(d.XSToNative(bad), ESOAPConvertError) << bad;
    }
}

TEST(SoapContracts, AReplyValueThatDoesNotConvertRaises) {
    const int base = TRemotable::LiveCount();
    const QString frete = kDc + "Dominio.ObjetosDeValor.Embarcador.Frete";
    struct Case { const char* xml; };
    const Case cases[] = {
        {"<Componente xmlns='%1'><TipoComponenteFrete>Gasolina</TipoComponenteFrete></Componente>"},
        {"<Componente xmlns='%1'><Componente><TipoComponenteFrete>7</TipoComponenteFrete></Componente></Componente>"},
    };
    // The delete frees the contract should the call return after all, so a failing expectation
    // does not disturb the count below.
    EXPECT_THROW(delete ContractFromXml(QString(cases[0].xml).arg(frete).toUtf8(), cargo::Componente2::kInfo), ESOAPConvertError);
    // The bad value sits in a nested record, so the outer one already exists when reading fails
    // and has to be freed. The 7 shows that an ordinal is not accepted in place of an identifier.
    EXPECT_THROW(delete ContractFromXml(QString(cases[1].xml).arg(frete).toUtf8(), cargo::ComponenteAdicional2::kInfo), ESOAPConvertError);
    EXPECT_THROW(delete ContractFromXml("<ComponenteAdicional><IncluirBaseCalculoICMS>sim</IncluirBaseCalculoICMS></ComponenteAdicional>",
                                        cargo::ComponenteAdicional2::kInfo), ESOAPConvertError);
    // The number has to be converted as a whole; reading 12 and ignoring the rest would hide a
    // damaged value.
    EXPECT_THROW(delete ContractFromXml("<PlanoDeConta><Codigo>12a</Codigo></PlanoDeConta>", cargo::PlanoDeConta2::kInfo),
                 ESOAPConvertError);
    EXPECT_EQ(TRemotable::LiveCount(), base) << "a reply that fails half way leaves nothing behind";

    // A record given by a reference to itself is refused instead of followed for ever.
    EXPECT_THROW(delete ContractFromXml("<Fronteira id='1'><FronteiraOutroLado href='#1'/></Fronteira>",
                                        cargo::Fronteira2::kInfo), ESOAPConvertError);
    // The referenced record is found by its id alone, so its element may have any name. As x is no
    // member of the class, it is passed over where it stands and read only through the reference.
    std::unique_ptr<TRemotable> chained(ContractFromXml(
        "<Fronteira><FronteiraOutroLado href='#2'/><x id='2'><Descricao>outro lado</Descricao></x></Fronteira>",
        cargo::Fronteira2::kInfo));
    auto* outro = static_cast<cargo::Fronteira2*>(chained.get())->FronteiraOutroLado();
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(outro->Descricao(), "outro lado");
    // The outer record owns the one that outro points to, so both go here and outro must not be
    // used any more.
    chained.reset();
    EXPECT_EQ(TRemotable::LiveCount(), base);

    // Letter case of an identifier does not matter on reading; undeclared elements are skipped.
    std::unique_ptr<TRemotable> c(ContractFromXml(
        QString("<Componente xmlns='%1'><Extra>1</Extra><TipoComponenteFrete>valorkm</TipoComponenteFrete></Componente>")
            .arg(frete).toUtf8(),
        cargo::Componente2::kInfo));
    auto* comp = static_cast<cargo::Componente2*>(c.get());
    // The text valorkm matches ValorKM although the case differs, and the undeclared Extra before
    // it does not stop the reading.
    EXPECT_EQ(comp->TipoComponenteFrete(), cargo::TipoComponenteFrete::ValorKM);
    EXPECT_FALSE(comp->Descricao_Specified());
}

TEST(SoapContracts, AContractFreesWhatItOwnsAndOnlyThat) {
    const int base = TRemotable::LiveCount();
    {
        cargo::Cliente2 cliente;
        cliente.SetSubareas({new cargo::SubareaCliente2, nullptr, new cargo::SubareaCliente2, new cargo::SubareaCliente2});
        cliente.SetCidades({Variant(1), Variant(QStringLiteral("x"))});
        // The customer itself and three subareas make four. The nil item and the variants in
        // Cidades add nothing to the count.
        EXPECT_EQ(TRemotable::LiveCount(), base + 4);
    }
    EXPECT_EQ(TRemotable::LiveCount(), base);

    // Created outside the block because it must outlive the record it is assigned to; the delete
    // further down is the test's own duty.
    auto* first = new cargo::ICMS2;
    {
        cargo::FreteValor2 valor;
        valor.SetICMS(first);
        auto* second = new cargo::ICMS2;
        second->SetAliquota(new TXSDecimal);
        valor.SetICMS(second);  // the first is no longer owned and stays alive
        auto* adicional = new cargo::ComponenteAdicional2;
        adicional->SetComponente(new cargo::Componente2);
        adicional->SetValorComponente(new TXSDecimal);
        valor.SetComponentesAdicionais({adicional, new cargo::ComponenteAdicional2});
        valor.SetISS(new cargo::ISS2);
        valor.SetFreteProprio(new TXSDecimal);
        // One in the second ICMS record, one in the additional component and one directly in
        // FreteProprio, so ownership is followed at three places.
        EXPECT_EQ(TXSDecimal::LiveCount(), 3);
    }
    // The one object left is the ICMS record that was replaced: a setter does not free the
    // previous value, so whoever replaces one has to delete it.
    EXPECT_EQ(TRemotable::LiveCount(), base + 1);
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
    delete first;

    {
        // A chain of borders goes with its first record.
        cargo::Fronteira2 fronteira;
        auto* outro = new cargo::Fronteira2;
        // The middle record owns both the next border and a locality, so the count returns to the
        // base only if destruction runs through the whole chain.
        outro->SetFronteiraOutroLado(new cargo::Fronteira2);
        outro->SetLocalidade(new cargo::Localidade2);
        fronteira.SetFronteiraOutroLado(outro);
    }
    EXPECT_EQ(TRemotable::LiveCount(), base);
}

TEST(SoapContracts, ANewContractHasEveryValueEmptyAndNothingAssigned) {
    cargo::Empresa4 empresa;
    // Goes through the member table, so a member added later is checked without a change here.
    for (int i = 0; i < empresa.soap_class().memberCount; ++i) EXPECT_FALSE(empresa.soap_assigned(i)) << i;
    EXPECT_EQ(empresa.CNPJ(), QString());
    EXPECT_FALSE(empresa.OptanteSimplesNacional());
    EXPECT_EQ(empresa.TipoInclusaoPedagioBaseCalculoICMS(), cargo::TipoInclusaoPedagioBaseCalculoICMS::UsarPadrao);
    cargo::FreteRota2 rota;
    // Members held as objects are null until set, so a reader must check for that, whereas an
    // untyped member starts as a null variant.
    EXPECT_EQ(rota.ValorFrete(), nullptr);
    EXPECT_TRUE(rota.rotaSemFrete().IsNull());

    // Plain members are always written, even unassigned.
    korvel::soap::WS_CEP::CepStruct cep;
    cep.Setcep("01001-000");
    pugi::xml_document doc = Parse(ContractToXml(cep, "CepStruct", "urn:ActionWebService"));
    QStringList locals;
    for (pugi::xml_node c : doc.document_element().children()) locals << soaptest::LocalName(c);
    // Only cep was set, yet six elements are written in the order of declaration.
    EXPECT_EQ(locals, (QStringList{"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}));
}

} // namespace soap_contracts_test
