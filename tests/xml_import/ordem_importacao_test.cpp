// The same documents give the same invoices, whatever the clerk imported before them in the
// session: each document is imported from the list's import tab and closed by the save, first in
// a fresh session and then after each of the others, and everything the import left is compared
// (every stored row of the invoice, every message shown, the status, the detail form's state).
#include "fixture_de_para.h"

#include "framework/bases/C_DetailGrid2.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/ui/screenshot.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;

namespace ordem_importacao_test {

struct Documento {
    const char* nome;
    QString chave, especie, xml, cnpj;
    int numero = 0;
    const char* categoria;
};

QString icms00(const QString& base, const QString& valor)
{
    return QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>12.00</pICMS><vICMS>%2</vICMS>"
                          "</ICMS00></ICMS>")
        .arg(base, valor);
}
const QString kPisCofins = QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>625.00</vBC><pPIS>1.65</pPIS><vPIS>10.31</vPIS></PISAliq></PIS>"
                                          "<COFINS><COFINSAliq><CST>01</CST><vBC>625.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>47.50</vCOFINS>"
                                          "</COFINSAliq></COFINS>");

// Minuano's film (10 boxes, 625.00, the codes learnt by the demo's earlier imports) with `imposto`.
doc::NFe filme(int numero, const QString& imposto, const QString& ipi, const QString& st)
{
    doc::NFe d;
    d.numero = numero;
    d.itens = {{"PLT-0450", "Filme stretch 500mm x 25mic", "39201099", "6101", "CX", "10.0000", "62.5000000000", "625.00"}};
    d.impostos = {imposto};
    d.vProd = QStringLiteral("625.00");
    d.vIPI = ipi;
    d.vST = st;
    d.vNF = QString::number(625.00 + ipi.toDouble() + st.toDouble(), 'f', 2);
    d.duplicatas = {{"001", "2026-02-12", d.vNF}};
    return d;
}

Documento deNFe(const char* nome, const doc::NFe& d) { return {nome, d.chave(), QStringLiteral("NFE"), d.xml(), d.cnpjEmitente, d.numero, "2"}; }

std::vector<Documento> documentos()
{
    std::vector<Documento> out;
    out.push_back(deNFe("NFeComIPI", filme(9401, icms00(QStringLiteral("625.00"), QStringLiteral("75.00"))
                                                     + QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>625.00</vBC>"
                                                                      "<pIPI>5.00</pIPI><vIPI>31.25</vIPI></IPITrib></IPI>")
                                                     + kPisCofins,
                                             QStringLiteral("31.25"), QStringLiteral("0.00"))));
    out.push_back(deNFe("NFeComST",
                        filme(9402,
                              QStringLiteral("<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS>"
                                             "<vICMS>75.00</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>875.00</vBCST>"
                                             "<pICMSST>17.00</pICMSST><vICMSST>73.75</vICMSST></ICMS10></ICMS>"
                                             "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>")
                                  + kPisCofins,
                              QStringLiteral("0.00"), QStringLiteral("73.75"))));
    {
        doc::NFe d = filme(9403, icms00(QStringLiteral("625.00"), QStringLiteral("75.00"))
                                     + QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>") + kPisCofins,
                           QStringLiteral("0.00"), QStringLiteral("0.00"));
        // A net weight above the gross one: the close ends with a warning.
        d.volumes = {{"10", "CAIXA", "450.000", "400.000"}};
        out.push_back(deNFe("NFeComAdvertencia", d));
    }
    {
        doc::CTe d;
        d.numero = 4901;
        // No goods invoice carried: the freight stands on its own in every session.
        d.nfes = {};
        d.duplicataDaFatura = false;
        out.push_back({"CTe300", d.chave(), QStringLiteral("CTE"), d.xml(), d.cnpjEmitente, d.numero, "3"});
    }
    return out;
}

// Everything one import left: what was said, what the detail form held, what was stored.
struct Resultado {
    QStringList ditos, formulario, linhas;
};

// Columns that differ only because other documents took their numbers first (the keys, the
// day's entry counter).
bool chaveGerada(const QString& coluna)
{
    static const QRegularExpression chave(QStringLiteral("^(SEQUENCIAL_|ID_|SENHA$)"));
    return chave.match(coluna).hasMatch();
}

// The lines of `a` that `b` does not have, and those of `b` that `a` does not, each side marked.
QString diferencas(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& l : a)
        if (!b.contains(l))
            out << QStringLiteral("- ") + l;
    for (const QString& l : b)
        if (!a.contains(l))
            out << QStringLiteral("+ ") + l;
    return out.join(QLatin1Char('\n'));
}

class Sessao : public test::DeParaFixture {
public:
    void TestBody() override {}
    void abre()
    {
        freshOptions.user = QStringLiteral("ANA.SOUZA");
        SetUp();
        abreLista();
        lista->pgPrincipal->setCurrentWidget(lista->tsImportacaoXML);
    }
    void fecha() { TearDown(); }
    void executa(const char* sql) { run(QString::fromLatin1(sql)); }
    int ultimaNota() { return session->selectValue(QStringLiteral("SELECT MAX(SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA")).AsInteger(); }
    // Where the detail form the import opens is pictured; empty: not pictured.
    QString fotoDetalhe;
    void naLista(const std::function<void(invoices::TF_Nota_Entrada_Novo*, const std::function<std::set<int>()>&)>& olha)
    {
        olha(lista, [this] { return chaves(); });
    }

    // Every row of `tabela` that belongs to the invoice of `chave`, all columns but the keys.
    QStringList linhasDa(const QString& tabela, const QString& ligacao, const QString& chave)
    {
        QStringList out;
        auto st = session->prepare(QStringLiteral("SELECT T.* FROM ") + tabela + QStringLiteral(" T WHERE ") + ligacao
                                   + QStringLiteral(" IN (SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA N"
                                                    " WHERE N.CHAVE_ACESSO_NFE = :C)"));
        st->bind(QStringLiteral("C"), chave);
        st->execute();
        while (st->next()) {
            QStringList r;
            for (int i = 0; i < st->columnCount(); ++i)
                if (!chaveGerada(st->column(i).name))
                    r << st->column(i).name + QLatin1Char('=') + st->value(i).AsString();
            // One line per column: a difference names its column.
            for (const QString& c : r)
                out << tabela + QLatin1Char(' ') + QString::number(out.size()) + QLatin1Char(' ') + c.left(300);
        }
        return out;
    }

    // `avisos`: the warnings the save shows before its verdict, answered OK in turn.
    Resultado importa(const Documento& d, const QStringList& avisos = {})
    {
        coleta(d.chave, d.especie, d.xml, d.numero, d.cnpj);
        erros.clear();
        lista->edtEmissaoInicial->SetDate(test::kHoje - 5);
        clica(lista->btnLocaliza);
        EXPECT_TRUE(lista->Q_ImportaXML->Locate("CHAVE", Variant(d.chave))) << d.chave.toStdString();
        lista->Q_ImportaXML->Edit();
        lista->Q_ImportaXML->FieldByName("CHECK_XML")->SetAsInteger(1);
        lista->Q_ImportaXML->Post();
        Resultado r;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
            auto* m = qobject_cast<test::MapeamentoForm*>(t);
            ASSERT_NE(m, nullptr);
            m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
            m->edt_CategoriaEntrada->SetText(QString::fromLatin1(d.categoria));
            RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
            UiScript gravacao;
            for (const QString& a : avisos)
                gravacao.ExpectMessage(a, mrOk);
            gravacao.ExpectMessage(QStringLiteral("Documento ") + QString::number(d.numero) + QStringLiteral(" - "), mrOk);
            gravacao.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
                auto* detalhe = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
                ASSERT_NE(detalhe, nullptr);
                TQuery* nota = detalhe->MainTable;
                // Opening an invoice changes nothing in it: leaving it asks nothing.
                r.formulario << QStringLiteral("alterada=") + QString::number(nota->UpdatesPending() || framework::RegistroAlteradoBase(nota))
                             << QStringLiteral("TIPO_FRETE=") + nota->FieldByName("TIPO_FRETE")->AsString()
                             << QStringLiteral("aba=") + detalhe->PageControl1->ActivePage()->objectName()
                             << QStringLiteral("cfop=") + detalhe->Edit1->Text();
                for (int i = 0; i < nota->FieldCount(); ++i) {
                    TField* c = nota->Fields(i);
                    if (c->FieldKind() == fkData && !(c->Value() == c->OldValue()))
                        r.formulario << c->FieldName() + QStringLiteral(": ") + c->OldValue().AsString() + QStringLiteral(" -> ") + c->AsString();
                }
                if (!fotoDetalhe.isEmpty())
                    EXPECT_TRUE(SaveScreenshot(f, fotoDetalhe));
                f->SetModalResult(mrCancel);
            });
            RunHandler(m, [m] { m->B_GravaClick(m->B_Grava); });
            EXPECT_EQ(gravacao.Pending(), 0) << erros.join('\n').toStdString();
            for (const DialogRequest& q : gravacao.Shown())
                r.ditos << q.Describe();
        });
        clica(lista->b_importa_nota);
        EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString();
        r.ditos << erros;
        for (const auto& [tabela, ligacao] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"KORVEL_MAT.NOTA_ENTRADA", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_MAT.ITEM_ENTRADA", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_MAT.TRIBUTACAO_ENTRADA", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_FIN.TITULO_PAGAR", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS", "T.SEQUENCIAL_NOTA_ENTRADA"},
                 {"KORVEL_MAT.NOTA_ENTRADA_CUSTO", "T.SEQUENCIAL_NOTA_ENTRADA"},
             })
            r.linhas << linhasDa(QString::fromLatin1(tabela), QString::fromLatin1(ligacao), d.chave);
        return r;
    }
};

Resultado importaNaSessao(const std::vector<const Documento*>& antes, const Documento& d)
{
    Sessao s;
    s.abre();
    if (antes.empty() && d.especie == QLatin1String("CTE"))
        s.fotoDetalhe = QDir(test::binaryDir()).filePath(QStringLiteral("screenshots/importado_%1.png").arg(QString::fromLatin1(d.nome)));
    for (const Documento* a : antes)
        s.importa(*a);
    Resultado r = s.importa(d);
    s.fecha();
    return r;
}

// What a document's import gives first in a session of its own, once per program: each case of
// that document compares what it gives after another document with it.
const Resultado& primeiroNaSessao(int documento)
{
    static std::map<int, Resultado> feitos;
    auto it = feitos.find(documento);
    if (it == feitos.end())
        it = feitos.emplace(documento, importaNaSessao({}, documentos()[size_t(documento)])).first;
    return it->second;
}

// A document, and the one imported before it in the session (-1: none, the document first).
using Ordem = std::pair<int, int>;

std::vector<Ordem> ordens()
{
    std::vector<Ordem> out;
    const int n = int(documentos().size());
    for (int d = 0; d < n; ++d)
        for (int antes = -1; antes < n; ++antes)
            if (antes != d)
                out.emplace_back(d, antes);
    return out;
}

class MesmoDocumento : public ::testing::TestWithParam<Ordem> {};

TEST_P(MesmoDocumento, GivesTheSameInvoiceFirstInASessionAndAfterAnyOther)
{
    const auto [documento, anterior] = GetParam();
    const std::vector<Documento> docs = documentos();
    const Documento& d = docs[size_t(documento)];
    const Resultado& primeiro = primeiroNaSessao(documento);
    ASSERT_FALSE(primeiro.linhas.isEmpty()) << primeiro.ditos.join('\n').toStdString();
    EXPECT_TRUE(primeiro.formulario.contains(QStringLiteral("alterada=0"))) << primeiro.formulario.join('\n').toStdString();
    if (anterior < 0)
        return;
    const Resultado depois = importaNaSessao({&docs[size_t(anterior)]}, d);
    EXPECT_EQ(depois.ditos, primeiro.ditos) << diferencas(primeiro.ditos, depois.ditos).toStdString();
    EXPECT_EQ(depois.formulario, primeiro.formulario) << diferencas(primeiro.formulario, depois.formulario).toStdString();
    EXPECT_TRUE(depois.linhas == primeiro.linhas) << diferencas(primeiro.linhas, depois.linhas).toStdString();
}

// The supplier's register puts Minuano in the company's own state, while the document and the
// learnt CFOP are of another state: the tax tab's CFOP check would refuse the CFOP. Whether the
// close runs that check, and what it shows, does not depend on the invoice shown before: the same
// dialogs first in a session and after another import, and no refusal box before the verdict.
Resultado cfopNaSessao(bool depoisDeOutro)
{
    const std::vector<Documento> docs = documentos();
    Sessao s;
    s.abre();
    s.executa("UPDATE KORVEL_MAT.FORNECEDOR SET UF = (SELECT MAX(UF) FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1)"
              " WHERE CODIGO_FORNECEDOR = 11");
    // The key's state (43) is not the register's: the save warns of it, every time.
    const QStringList aviso{QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota")};
    if (depoisDeOutro)
        s.importa(docs[1], aviso);
    Resultado r = s.importa(docs[0], aviso);
    s.fecha();
    return r;
}

const Resultado& cfopPrimeiroNaSessao()
{
    static const Resultado r = cfopNaSessao(false);
    return r;
}

class MesmoDocumentoCfop : public ::testing::TestWithParam<bool> {};

TEST_P(MesmoDocumentoCfop, TheTaxTabsCfopCheckIsTheSameFirstAndAfterAnotherImport)
{
    const Resultado& primeiro = cfopPrimeiroNaSessao();
    Resultado depois;
    if (GetParam()) {
        depois = cfopNaSessao(true);
        EXPECT_EQ(depois.ditos, primeiro.ditos) << diferencas(primeiro.ditos, depois.ditos).toStdString();
        EXPECT_TRUE(depois.linhas == primeiro.linhas) << diferencas(primeiro.linhas, depois.linhas).toStdString();
    }
    for (const QString& t : (GetParam() ? depois : primeiro).ditos) {
        if (t.contains(QStringLiteral("Documento 9401 - ")))
            break;
        EXPECT_FALSE(t.contains(QStringLiteral("CFOP"))) << t.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sessoes, MesmoDocumentoCfop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "DepoisDeOutra" : "Primeira"); });

// The list the clerk imports from is his own again once the import has closed the new invoice:
// the invoices it listed are listed again, and the invoice he stood on is the current one.
TEST(ListaDepoisDaImportacao, ShowsWhatItListedAndStandsWhereItStood)
{
    Sessao s;
    s.abre();
    std::set<int> antes;
    Variant atual;
    s.naLista([&](invoices::TF_Nota_Entrada_Novo* lista, const std::function<std::set<int>()>& chaves) {
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(2))));
        antes = chaves();
        atual = lista->Q_Nota_Entrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->Value();
    });
    ASSERT_GT(antes.size(), size_t(1));
    s.importa(documentos()[0]);
    s.naLista([&](invoices::TF_Nota_Entrada_Novo* lista, const std::function<std::set<int>()>& chaves) {
        const std::set<int> depois = chaves();
        EXPECT_TRUE(std::includes(depois.begin(), depois.end(), antes.begin(), antes.end()))
            << "listed before: " << antes.size() << ", after: " << depois.size();
        EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsInteger(), atual.AsInteger());
    });
    s.fecha();
}

// The import opens the clerk's list twice: on the new invoice alone, for its close, and once more
// as the detail form closes, then with the clerk's own filter (not the new invoice's and then his).
TEST(ListaDepoisDaImportacao, IsOpenedOnTheNewInvoiceAndThenOnceWithTheClerksFilter)
{
    Sessao s;
    s.abre();
    std::set<int> antes;
    std::vector<std::set<int>> aberturas;
    s.naLista([&](invoices::TF_Nota_Entrada_Novo* lista, const std::function<std::set<int>()>& chaves) {
        antes = chaves();
        auto depoisDeAbrir = lista->Q_Nota_Entrada->AfterOpen;
        lista->Q_Nota_Entrada->AfterOpen = [&aberturas, depoisDeAbrir, chaves](TDataSet* ds) {
            if (depoisDeAbrir)
                depoisDeAbrir(ds);
            aberturas.push_back(chaves());
        };
    });
    ASSERT_GT(antes.size(), size_t(1));
    s.importa(documentos()[0]);
    const int nova = s.ultimaNota();
    ASSERT_EQ(aberturas.size(), size_t(2));
    EXPECT_EQ(aberturas[0], std::set<int>{nova});
    EXPECT_TRUE(std::includes(aberturas[1].begin(), aberturas[1].end(), antes.begin(), antes.end()))
        << "listed before: " << antes.size() << ", as the detail form closed: " << aberturas[1].size();
    s.fecha();
}

INSTANTIATE_TEST_SUITE_P(Documentos, MesmoDocumento, ::testing::ValuesIn(ordens()), [](const ::testing::TestParamInfo<Ordem>& i) {
    const std::string nome = documentos()[size_t(i.param.first)].nome;
    return i.param.second < 0 ? nome : nome + "_DepoisDe" + documentos()[size_t(i.param.second)].nome;
});

} // namespace ordem_importacao_test
