// The title model: field formatter, bank code, registry and dispatch messages, copying, the title
// list, the edit mask and the our-number warning's seam.
#include "boleto_test_support.h"
#include "qstring_print.h"

#include "boleto/U_MensagemNossoNumero.h"
#include "boleto/beCob341.h"
#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Utilitarios_Texto.h"

#include <QPointer>
#include <malloc.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_titulo_test {

using namespace korvel;

namespace {
QString MensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nada)");
}
} // namespace

using Titulo = BoletoTest;

TEST_F(Titulo, FormatarCampoTable)
{
    struct Case { QString text; int width; bool left; QChar fill; QString expected; };
    const Case cases[] = {
        {"12.345-6", 4, false, '0', "45-6"},      // cut on the left
        {"7", 4, false, '0', "0007"},
        {"São Paulo", 12, true, ' ', "SAO PAULO   "},
        {"7", 3, false, '#', "  7"},              // a fill that is not alphanumeric is a blank
        {"Nº 5", 4, false, '0', "N  5"},          // the ordinal sign becomes a blank
        {"7", 3, false, 'a', "AA7"},              // upper-cased once more at the end
        {"\t12\n", 4, false, '0', "0012"},        // control characters trimmed
        {"Müller ção", 10, true, ' ', "MULLER CAO"},
        {"Å×€ß", 4, false, '0', "    "},          // outside the set: blanks
        {"abcdef", 3, true, '0', "ABC"},          // left-justified cuts on the right
        {"1", 0, false, '0', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatarCampo(c.text, c.width, c.left, c.fill), c.expected) << c.text.toStdString();
}

TEST_F(Titulo, BankCodeDigitAndName)
{
    struct Case { QString written, code, digit; };
    const Case cases[] = {
        {"341", "341", "7"}, {"41", "041", "8"}, {"0341", "341", "7"}, {"", "", ""}, {"000", "", ""},
        {"0", "", ""}, {"001", "001", "9"}, {"104", "104", "0"}, {"237", "237", "2"},
    };
    for (const auto& c : cases) {
        TbeBanco b;
        b.SetCodigo("999");
        b.SetCodigo(c.written);
        EXPECT_EQ(b.Codigo(), c.code) << c.written.toStdString();
        EXPECT_EQ(b.Digito(), c.digit) << c.written.toStdString();
    }
    TbeBanco letras;
    letras.SetCodigo("ab1");
    EXPECT_EQ(letras.Codigo(), "AB1");
    EXPECT_THROW(letras.Digito(), EConvertError);

    TbeBanco b;
    b.SetCodigo("237");
    EXPECT_EQ(b.Nome(), "BRADESCO S.A.");
    b.SetCodigo("212");
    EXPECT_EQ(b.Nome(), " Banco Original S/A");
    b.SetCodigo("999");
    EXPECT_EQ(MensagemDe([&] { b.Nome(); }), "O banco 999 não está disponível");
    b.SetCodigo("");
    EXPECT_EQ(MensagemDe([&] { b.Nome(); }), "O banco 000 não está disponível");
}

TEST_F(Titulo, DispatchMessagesNameTheAccountsOwnCode)
{
    TbeTitulo t;
    t.DataVencimento = EncodeDate(2026, 12, 16);
    for (const char* code : {"999", "229"}) {
        t.Cedente->ContaBancaria->Banco.SetCodigo(code);
        const QString msg = QStringLiteral("Os boletos para o banco %1 não estão disponíveis").arg(code);
        EXPECT_EQ(MensagemDe([&] { t.DigitoNossoNumero(); }), msg);
        EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), msg);
    }
    // Bank 229 has no rules of its own; it is not silently composed as 237 either.
    t.Cedente->ContaBancaria->Banco.SetCodigo("229");
    EXPECT_EQ(MensagemDe([&] { t.Cedente->ContaBancaria->Banco.Nome(); }), "O banco 229 não está disponível");
    QString ag = "a", nn = "n", cart = "c", esp = "e", uso = "u";
    t.FormatarBoleto(ag, nn, cart, esp, uso);   // the boleto filling skips the bank's fields
    EXPECT_EQ(QStringList({ag, nn, cart, esp, uso}), QStringList({"a", "n", "c", "e", "u"}));
}

namespace {
// A registered class that offers only its name: the title must report each missing operation.
class TbeBancoSoNome : public TbeBanco341 {
public:
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBancoSoNome>(); }
    bool OfereceOperacao(const QString& op) const override { return op == QLatin1String("GetNomeBanco"); }
};
} // namespace

TEST_F(Titulo, DispatchMessagesForAMissingOperation)
{
    RegistrarClasseBanco("TbeBanco998", &TbeBancoSoNome::Criar);
    TbeTitulo t;
    t.Cedente->ContaBancaria->Banco.SetCodigo("998");
    t.DataVencimento = EncodeDate(2026, 12, 16);
    EXPECT_EQ(t.Cedente->ContaBancaria->Banco.Nome(), "Banco Itaú S.A.");
    EXPECT_EQ(MensagemDe([&] { t.DigitoNossoNumero(); }),
              "O cálculo do dígito do nosso número para o banco 998 não está disponível");
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
              "A geração de código de barras para títulos do banco 998 não está disponível");
}

TEST_F(Titulo, RegistryHoldsTheTwentyEightClassesInStartUpOrder)
{
    RegistrarClassesBanco();   // a second call changes nothing
    QStringList expected;
    for (const char* c : {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422", "399", "479",
                          "409", "347", "653", "745", "748", "756", "104", "246", "212", "643", "224", "021",
                          "604", "329", "457", "094"})
        expected << QStringLiteral("TbeBanco") + c;
    EXPECT_EQ(ClassesBancoRegistradas().mid(0, 28), expected);
    EXPECT_EQ(ProcurarClasseBanco("TbeBanco229"), nullptr);
}

TEST_F(Titulo, AssignCopiesAllButTheTargetsOwnFields)
{
    TbeTitulo origem, destino;
    origem.NossoNumero = "123";
    origem.Cedente->ContaBancaria->Banco.SetCodigo("341");
    origem.Cedente->CodigoCedente = "555";
    origem.Cedente->Cedente7posicoes = true;
    origem.Cedente->IdentificacaoEmpresa = "origem";
    origem.Cedente->CodigoEmpresaBanco = "origem";
    origem.Cedente->ContaBancaria->NumeroConta = "777";
    origem.Cedente->ContaBancaria->BancoCorrespondente = "422";
    origem.Cedente->ContaBancaria->CIP = "origem";
    origem.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    origem.Cedente->ContaBancaria->NossoNumeroRegraPadrao = 1;
    origem.Sacado.Endereco->CEP = "013101009999";   // the postal code holds 8 characters
    origem.Remessa->Instrucoes = QStringList{"linha 1", "linha 2"};
    origem.Remessa->DataJuliana = "3506";
    origem.Remessa->ChaveASBACE = "origem";
    origem.ValorDocumento = 10.5;
    origem.Remessa->CobrancaRegistrada = 0;

    destino.Remessa->DataJuliana = "0011";
    destino.Remessa->ChaveASBACE = "destino";
    destino.Cedente->IdentificacaoEmpresa = "destino";
    destino.Cedente->CodigoEmpresaBanco = "destino";
    destino.Cedente->ContaBancaria->BancoCorrespondente = "237";
    destino.Cedente->ContaBancaria->CIP = "destino";
    destino.Assign(origem);

    EXPECT_EQ(destino.NossoNumero, "123");
    EXPECT_EQ(destino.Cedente->ContaBancaria->Banco.Codigo(), "341");
    EXPECT_EQ(destino.Cedente->CodigoCedente, "555");
    EXPECT_TRUE(destino.Cedente->Cedente7posicoes);
    EXPECT_EQ(destino.Cedente->ContaBancaria->NumeroConta, "777");
    EXPECT_EQ(QString(destino.Sacado.Endereco->CEP), "01310100");
    EXPECT_EQ(destino.Remessa->Instrucoes, origem.Remessa->Instrucoes);
    EXPECT_EQ(destino.ValorDocumento, 10.5);
    EXPECT_EQ(destino.Remessa->CobrancaRegistrada, 0);
    // Kept as they were.
    EXPECT_EQ(destino.Remessa->DataJuliana, "0011");
    EXPECT_EQ(destino.Remessa->ChaveASBACE, "destino");
    EXPECT_EQ(destino.Cedente->IdentificacaoEmpresa, "destino");
    EXPECT_EQ(destino.Cedente->CodigoEmpresaBanco, "destino");
    EXPECT_EQ(destino.Cedente->ContaBancaria->BancoCorrespondente, "237");
    EXPECT_EQ(destino.Cedente->ContaBancaria->CIP, "destino");
    EXPECT_EQ(destino.Cedente->ContaBancaria->ImprimirDigitoBoleto, 0);
    EXPECT_EQ(destino.Cedente->ContaBancaria->NossoNumeroRegraPadrao, 0);
}

TEST_F(Titulo, TitlesSharingAPartyChangeTheirOwnOnly)
{
    TbeTitulo a;
    a.Cedente->Nome = "FRIGORIFICO";
    a.Cedente->ContaBancaria->NumeroConta = "123";
    a.Sacado.Endereco->Cidade = "BARRETOS";
    TbeTitulo b;
    b.Assign(a);
    b.Cedente->ContaBancaria->NumeroConta = "456";
    b.Sacado.Endereco->Cidade = "RIO VERDE";
    EXPECT_EQ(a.Cedente->ContaBancaria->NumeroConta, "123");
    EXPECT_EQ(a.Sacado.Endereco->Cidade, "BARRETOS");
    EXPECT_EQ(b.Cedente->Nome, "FRIGORIFICO");
    EXPECT_EQ(b.Cedente->ContaBancaria->NumeroConta, "456");

    // A whole party set from a value keeps what it holds when the value is the same.
    TParte<TbeCedente> cedentes;
    TbeCedente c;
    c.Nome = "FRIGORIFICO";
    cedentes.Definir(c);
    TbeTitulo x, y;
    x.Cedente = cedentes;
    cedentes.Definir(c);
    y.Cedente = cedentes;
    EXPECT_EQ(&*std::as_const(x).Cedente, &*std::as_const(y).Cedente);
    c.Nome = "OUTRO";
    cedentes.Definir(c);
    EXPECT_EQ(std::as_const(x).Cedente->Nome, "FRIGORIFICO");
    EXPECT_EQ(std::as_const(cedentes)->Nome, "OUTRO");
}

TEST_F(Titulo, NewTitleDefaults)
{
    TbeTitulo t;
    EXPECT_EQ(t.Remessa->LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.Remessa->EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.Remessa->AceiteDocumento, adNao);
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.Remessa->TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.Remessa->CobrancaRegistrada, 1);
    EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(int(toRetornoOutrasOcorrencias), 70);
    EXPECT_EQ(int(edWarrant), 30);
}

// The remittance fields are held apart and made on the first change: until then they read as the
// defaults, and a copy carries them, or their absence, whole.
TEST_F(Titulo, RemittanceFieldsReadAsDefaultsUntilTheFirstChangeAndCopyWhole)
{
    TbeTitulo t;
    const TbeTitulo& lido = t;
    EXPECT_EQ(lido.Remessa->LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(lido.Remessa->CobrancaRegistrada, 1);
    EXPECT_EQ(lido.Remessa->TipoIdentificadorBoleto, 4);
    EXPECT_EQ(lido.Remessa->EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(lido.Remessa->DataProtesto, 0);
    EXPECT_TRUE(lido.Remessa->Instrucoes.isEmpty());
    EXPECT_FALSE(t.Remessa.Tem());   // reading made nothing

    t.Remessa->DataProtesto = EncodeDate(2025, 4, 1);
    EXPECT_TRUE(t.Remessa.Tem());
    EXPECT_EQ(lido.Remessa->DataProtesto, EncodeDate(2025, 4, 1));
    EXPECT_EQ(lido.Remessa->LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(lido.Remessa->CobrancaRegistrada, 1);
    // The defaults every other title reads stay as they were.
    const TbeTitulo outro;
    EXPECT_EQ(outro.Remessa->DataProtesto, 0);

    struct Caso {
        const char* caso;
        std::function<void(TbeTitulo&)> origem, destino;
        bool destinoTemParte;
        QString numeroDocumento, dataJuliana;
    };
    const Caso casos[] = {
        {"neither has the fields", [](TbeTitulo&) {}, [](TbeTitulo&) {}, false, "", ""},
        {"the source's fields onto a title without them",
         [](TbeTitulo& o) { o.Remessa->NumeroDocumento = "NF1"; o.Remessa->DataJuliana = "3506"; },
         [](TbeTitulo&) {}, true, "NF1", ""},
        // A title whose own fields are all the source's defaults holds none again.
        {"a source without them onto a title with them", [](TbeTitulo&) {},
         [](TbeTitulo& d) { d.Remessa->NumeroDocumento = "NF9"; d.Remessa->Parcela = "2"; }, false, "", ""},
        {"the target's Julian date kept over a source without the fields", [](TbeTitulo&) {},
         [](TbeTitulo& d) { d.Remessa->NumeroDocumento = "NF9"; d.Remessa->DataJuliana = "0011"; }, true, "", "0011"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TbeTitulo origem, destino;
        c.origem(origem);
        c.destino(destino);
        destino.Assign(origem);
        EXPECT_EQ(destino.Remessa.Tem(), c.destinoTemParte);
        const TbeTitulo& d = destino;
        EXPECT_EQ(d.Remessa->NumeroDocumento, c.numeroDocumento);
        EXPECT_EQ(d.Remessa->DataJuliana, c.dataJuliana);
        EXPECT_EQ(d.Remessa->Parcela, "");
        EXPECT_EQ(d.Remessa->LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    }

    // A party's fields that no return sets are held the same way.
    TbeCedente cedente;
    EXPECT_EQ(std::as_const(cedente).Adicionais->RazaoSocial, "");
    EXPECT_FALSE(cedente.Adicionais.Tem());
    cedente.Adicionais->RazaoSocial = "FRIGORIFICO BOA CARNE LTDA";
    TbeCedente copia, limpo;
    copia.Assign(cedente);
    EXPECT_EQ(std::as_const(copia).Adicionais->RazaoSocial, "FRIGORIFICO BOA CARNE LTDA");
    EXPECT_EQ(std::as_const(copia).Adicionais->EnderecoCedente, "");
    copia.Assign(limpo);
    EXPECT_FALSE(copia.Adicionais.Tem());
    EXPECT_FALSE(copia == cedente);

    // Copies share the source's fields until one of them changes its own.
    TbeTitulo modelo;
    modelo.Remessa->Instrucoes = QStringList{"Não receber após o vencimento"};
    TbeTituloList lista;
    lista.Add(modelo);
    lista.Add(modelo);
    const TbeTitulo& a = *lista[0];
    EXPECT_EQ(&*a.Remessa, &*std::as_const(*lista[1]).Remessa);
    lista[1]->Remessa->Instrucoes.append("Multa de 2%");
    EXPECT_EQ(a.Remessa->Instrucoes, QStringList{"Não receber após o vencimento"});
    EXPECT_EQ(std::as_const(modelo).Remessa->Instrucoes, QStringList{"Não receber após o vencimento"});
    EXPECT_EQ(std::as_const(*lista[1]).Remessa->Instrucoes.size(), 2);
}

// A title's own text reads back as the text it was given, whether it was held in place (short, every
// character Latin-1) or kept as a QString, and copies, moves and assignments between the two kinds
// leave each holder with its own text.
TEST_F(Titulo, TitleTextsReadBackAsGivenInPlaceOrNot)
{
    const QString trinta(30, QLatin1Char('7')), trintaEUm(31, QLatin1Char('7'));
    const QString textos[] = {
        QString(), "00001001", trinta, trintaEUm, QString::fromUtf8("JOSÉ DA CONCEIÇÃO"), QString::fromUtf8("Nº 5"),
        QString::fromUtf8("€ 5"), QString::fromUtf8("ACOUGUE CENTRAL DE CARNES E DERIVADOS LTDA"),
        QString::fromUtf8("ÿ"), QString(QChar(0x100)),
    };
    for (const QString& s : textos) {
        SCOPED_TRACE(s.toStdString());
        const TTextoTitulo t = s;
        EXPECT_EQ(t.Texto(), s);
        EXPECT_EQ(QString(t), s);
        EXPECT_EQ(t.size(), s.size());
        EXPECT_EQ(t.isEmpty(), s.isEmpty());
        EXPECT_TRUE(t == s);
        EXPECT_TRUE(t == s.toUtf8().constData());
        EXPECT_FALSE(t == s + "x");
        if (!s.isEmpty()) {
            EXPECT_EQ(t.at(s.size() - 1), s.back());
        }
        EXPECT_EQ(TTextoTitulo(QAnyStringView(QStringView(s))).Texto(), s);
        if (s == QString::fromLatin1(s.toLatin1())) {
            EXPECT_EQ(TTextoTitulo(QLatin1StringView(s.toLatin1())).Texto(), s);
        }

        for (const QString& outro : textos) {
            TTextoTitulo copia = outro;
            copia = t;
            EXPECT_EQ(copia.Texto(), s);
            TTextoTitulo movido = outro;
            TTextoTitulo origem = t;
            movido = std::move(origem);
            EXPECT_EQ(movido.Texto(), s);
            EXPECT_TRUE(origem.isEmpty());   // NOLINT: a text moved from is empty
            origem = outro;
            EXPECT_EQ(origem.Texto(), outro);
            EXPECT_EQ(t == TTextoTitulo(outro), s == outro);
        }
        TTextoTitulo proprio = s;
        proprio = std::as_const(proprio);
        EXPECT_EQ(proprio.Texto(), s);
        proprio = proprio.Vista();   // written over with a view of itself
        EXPECT_EQ(proprio.Texto(), s);
        proprio = QLatin1StringView("curto");
        EXPECT_EQ(proprio.Texto(), "curto");
        proprio = s;
        TTextoTitulo construido(std::move(proprio));
        EXPECT_EQ(construido.Texto(), s);
    }

    // Parties compare by what their texts read.
    TbePessoa a, b;
    a.Nome = "MARIA SOUZA";
    b.Nome = QLatin1StringView("MARIA SOUZA");
    EXPECT_TRUE(a == b);
    b.Nome = "MARIA SOUZA ";
    EXPECT_FALSE(a == b);
}

// A part's holders count as they are copied, moved and dropped: the values stay until the last
// holder goes, and a holder moved from reads the defaults.
TEST_F(Titulo, APartStaysWhileAnyHolderHasIt)
{
    TParte<TbeEndereco> a;
    a->Cidade = "BARRETOS";
    const TbeEndereco* valores = &*std::as_const(a);
    {
        TParte<TbeEndereco> b = a;
        TParte<TbeEndereco> c;
        c = b;
        c = c;   // to itself: nothing changes
        EXPECT_EQ(&*std::as_const(c), valores);
        a = TParte<TbeEndereco>();   // the first holder drops it
        EXPECT_EQ(std::as_const(a)->Cidade, "");
        EXPECT_EQ(std::as_const(b)->Cidade, "BARRETOS");
        TParte<TbeEndereco> d = std::move(b);
        EXPECT_FALSE(b.Tem());   // NOLINT: a holder moved from reads the defaults
        EXPECT_EQ(std::as_const(b)->Cidade, "");
        d->Cidade = "RIO VERDE";   // shared with c: d takes values of its own
        EXPECT_EQ(std::as_const(c)->Cidade, "BARRETOS");
        EXPECT_EQ(&*std::as_const(c), valores);
        c->Cidade = "CUIABA";   // c is the last holder: changed in place
        EXPECT_EQ(&*std::as_const(c), valores);
        a = std::move(c);
    }
    EXPECT_EQ(std::as_const(a)->Cidade, "CUIABA");
    EXPECT_EQ(&*std::as_const(a), valores);
}

TEST_F(Titulo, TitleListCopiesOnAddAndAdoptsOnInsert)
{
    TbeTituloList lista;
    TbeTitulo rascunho;
    rascunho.NossoNumero = "1";
    EXPECT_EQ(lista.Add(rascunho), 0);
    rascunho.NossoNumero = "2";
    EXPECT_EQ(lista.Add(rascunho), 1);
    EXPECT_EQ(lista[0]->NossoNumero, "1");
    EXPECT_EQ(lista.IndexOf(&rascunho), -1);   // identity, not value

    // A title that says when it is freed.
    struct TituloVigiado : TbeTitulo {
        explicit TituloVigiado(bool& vivo) : vivo_(vivo) { vivo_ = true; }
        ~TituloVigiado() override { vivo_ = false; }
        bool& vivo_;
    };
    bool vivo = false;
    auto* adotado = new TituloVigiado(vivo);
    lista.Insert(1, adotado);
    EXPECT_EQ(lista.IndexOf(adotado), 1);
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.FindInstanceOf<TbeTitulo>(true, 2), 2);
    EXPECT_EQ(lista.FindInstanceOf<TbeTitulo>(false, 3), -1);

    auto* substituto = new TbeTitulo;
    lista.SetItem(1, substituto);
    EXPECT_FALSE(vivo);                        // the replaced title is freed
    lista.SetItem(1, substituto);              // the same object: nothing happens
    EXPECT_EQ(lista[1], substituto);
    EXPECT_EQ(lista.Remove(substituto), 1);
    EXPECT_EQ(lista.Remove(substituto), -1);
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(MensagemDe([&] { lista.GetItem(5); }), "List index out of bounds (5)");
}

namespace {
// A title that counts its destructions and the frees of its memory.
struct TituloContado : TbeTitulo {
    explicit TituloContado(int& destruidos) : destruidos_(destruidos) {}
    ~TituloContado() override { ++destruidos_; }
    static void* operator new(std::size_t n) { return ::operator new(n); }
    static void operator delete(void* p) { ++liberados; ::operator delete(p); }
    int& destruidos_;
    static inline int liberados = 0;
};
} // namespace

// The titles the list builds live in its own blocks, the ones it adopts came from new: each must be
// freed its own way whatever replaces, removes or clears it, and a list of several blocks keeps every
// title apart.
TEST_F(Titulo, TitleListFreesBuiltAndAdoptedTitlesEachTheirOwnWay)
{
    int destruidos = 0;
    TituloContado::liberados = 0;

    const QStringList instrucoes{"Linha compartilhada"};
    TbeTituloList lista;
    TbeTitulo rascunho;
    rascunho.Remessa->Instrucoes = instrucoes;
    constexpr int kTitulos = 5000;   // past the largest block
    for (int i = 0; i < kTitulos; ++i) {
        rascunho.NossoNumero = QString::number(i);
        rascunho.ValorDocumento = i;
        ASSERT_EQ(lista.Add(rascunho), i);
    }
    rascunho.Remessa->Instrucoes.clear();
    EXPECT_FALSE(instrucoes.isDetached());   // the copies hold the lines
    for (int i = 0; i < kTitulos; ++i) {
        ASSERT_EQ(lista[i]->NossoNumero, QString::number(i)) << i;
        ASSERT_EQ(lista[i]->ValorDocumento, i) << i;
    }

    lista.SetItem(0, new TituloContado(destruidos));        // a built title replaced by an adopted one
    lista.Insert(1, new TituloContado(destruidos));
    lista.SetItem(1, new TituloContado(destruidos));        // an adopted title replaced by another
    EXPECT_EQ(destruidos, 1);
    EXPECT_EQ(TituloContado::liberados, 1);
    EXPECT_EQ(lista.Remove(lista[2]), 2);                    // a built title removed
    EXPECT_EQ(lista.Count(), kTitulos);
    EXPECT_EQ(lista[2]->NossoNumero, "2");

    // A fill that fails leaves nothing behind.
    EXPECT_THROW(lista.Acrescentar([](TbeTitulo& t) {
        t.NossoNumero = "meio";
        throw Exception(QStringLiteral("falha no registro"));
    }),
                 Exception);
    EXPECT_EQ(lista.Count(), kTitulos);
    EXPECT_EQ(lista[kTitulos - 1]->NossoNumero, QString::number(kTitulos - 1));

    lista.Clear();
    EXPECT_EQ(destruidos, 3);
    EXPECT_EQ(TituloContado::liberados, 3);
    EXPECT_TRUE(instrucoes.isDetached());    // every built title was destroyed
    rascunho.NossoNumero = "de novo";
    EXPECT_EQ(lista.Add(rascunho), 0);
    EXPECT_EQ(lista[0]->NossoNumero, "de novo");

    // A list that keeps removing and adding titles takes the places it freed, not new ones.
    const auto emUso = [] {
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    const qint64 antes = emUso();
    for (int i = 0; i < 20000; ++i) {
        rascunho.NossoNumero = QString::number(i);
        ASSERT_EQ(lista.Remove(lista[0]), 0);
        ASSERT_EQ(lista.Add(rascunho), 0);
    }
    EXPECT_EQ(lista[0]->NossoNumero, "19999");
    EXPECT_LT(emUso() - antes, 256 * 1024);   // 20000 titles of their own would take megabytes
}

TEST_F(Titulo, FormatarMascaraWithTheSlipMasks)
{
    struct Case { QString mask, value, expected; };
    const Case cases[] = {
        {"!000\\.000\\.000\\-00;0; ", "12345678909", "123.456.789-09"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000195", "12.345.678/0001-95"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "012345678000195", "12.345.678/0001-95"},  // long: the last 14
        {"00000-000;0; ", "013101009", "01310-100"},  // long without "!": the first 8
        {"00000-000;0; ", "01310100", "01310-100"},
        {"!###\\.###\\.###\\.###\\-##;0; ", "12345678909", "   .123.456.789-09"},  // short: blanks in front
        {"#####\\-##;0; ", "0131010", "01310-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatarMascara(c.mask, c.value), c.expected) << c.mask.toStdString();
}

TEST_F(Titulo, ModuloHsbcAddsWithTheModulesNumberFormat)
{
    TbeTitulo t;
    EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
    EXPECT_THROW(t.ModuloHsbc("1,5", "x", "0"), EConvertError);
}

TEST_F(Titulo, OurNumberWarningGoesThroughTheInstalledForm)
{
    DefinirExibicaoMensagemNossoNumero({});
    EXPECT_EQ(MensagemDe([] { MostrarMensagemNossoNumero("Faixa esgotada", Variant(12)); }),
              "O aviso de término da faixa de nosso número não pode ser exibido: Faixa esgotada");

    QString mostrada;
    Variant conta;
    DefinirExibicaoMensagemNossoNumero([&](const QString& m, const Variant& seq) {
        mostrada = m;
        conta = seq;   // the clerk presses "&Ok"
    });
    MostrarMensagemNossoNumero("Faixa esgotada", Variant(12));
    EXPECT_EQ(mostrada, "Faixa esgotada");
    EXPECT_EQ(conta, Variant(12));
    DefinirExibicaoMensagemNossoNumero({});
}

} // namespace boleto_titulo_test
