// Two single-page forms that take the partner from the supplier register. BrestovaCP shows, on an
// invoice's first print, the next free number of the company's invoice series; the number is
// reserved and stored with the invoice while the invoices table is locked, so that two first
// prints never show the same one. Tusquel's mark depends on a sales parameter, its duplicates
// stand on one line and every item column is printed whatever its value.
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <cmath>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

const QString kTagBrestova = QStringLiteral("/*PRG #7591*/");

// Totals, carrier and volumes: the two totals lines share their columns; c holds the five totals
// columns, then the carrier's four and four, then the volumes line's four.
void totaisETransportadora(TRDprint* p, TQuery& cab, int lTotais1, int lTotais2, int lTransp1, int lTransp2, int lVolumes,
                           const int (&c)[17], bool semAcentoTransportadora)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    // The 0,00 boxes are literals and read nothing from cab. Column c[3], for example, carries
    // such a zero on lTotais1 and VALOR_IPI on lTotais2, so moving one entry of c moves a box on
    // both lines.
    p->Imp(lTotais1, c[0], Dinheiro(valor("BASE_CALCULO_ICMS")));
    p->Imp(lTotais1, c[1], Dinheiro(valor("VALOR_ICMS")));
    p->Imp(lTotais1, c[2], QStringLiteral("0,00"));
    p->Imp(lTotais1, c[3], QStringLiteral("0,00"));
    p->Imp(lTotais1, c[4], DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
    p->Imp(lTotais2, c[0], Dinheiro(valor("FRETE")));
    p->Imp(lTotais2, c[1], QStringLiteral("0,00"));
    p->Imp(lTotais2, c[2], QStringLiteral("0,00"));
    p->Imp(lTotais2, c[3], Dinheiro(valor("VALOR_IPI")));
    p->Imp(lTotais2, c[4], DinheiroAlinhado(valor("VALOR_TOTAL")));
    // c[5] to c[8] belong to lTransp1, c[9] to c[12] to lTransp2 and c[13] to c[16] to lVolumes.
    // The flag affects the carrier's name alone; its address and city are printed as stored on
    // both forms.
    const QString transportadora = texto("RAZAO_SOCIAL_TRANSPORTADORA");
    p->Imp(lTransp1, c[5], semAcentoTransportadora ? U_Utilitarios_Texto::RemoveAcentos(transportadora) : transportadora);
    p->Imp(lTransp1, c[6], texto("TIPO_FRETE"));
    p->ImpF(lTransp1, c[7], texto("PLACA_CAMINHAO"), {comp12});
    p->Imp(lTransp1, c[8], MascaraCGC(texto("CGC_TRANSPORTADORA")));
    p->Imp(lTransp2, c[9], texto("ENDERECO_TRANSPORTADORA"));
    p->Imp(lTransp2, c[10], texto("CIDADE_TRANSPORTADORA"));
    p->Imp(lTransp2, c[11], texto("UF_TRANSPORTADORA"));
    p->Imp(lTransp2, c[12], texto("IE_TRANSPORTADORA"));
    p->Imp(lVolumes, c[13], texto("QUANTIDADE_VOLUMES"));
    p->Imp(lVolumes, c[14], texto("ESPECIE_VOLUMES"));
    p->Imp(lVolumes, c[15], DinheiroAlinhado(valor("PESO_BRUTO")));
    p->Imp(lVolumes, c[16], DinheiroAlinhado(valor("PESO_LIQUIDO")));
}

// --- BrestovaCP: the numbering transaction ----------------------------------------------------

// The connection the number is reserved on: the shared one when it holds nothing pending, else a
// connection of its own, so that another form's pending changes are neither committed nor lost.
class TNumeracao {
public:
    TNumeracao()
    {
        // db_ is a plain pointer to the connection in use. propria_ is filled when a separate
        // connection had to be made, and the destructor tests it to know whether there is one to
        // close.
        db_ = ConexaoDaImpressao(QStringLiteral("Data_Base_Numeracao_"), propria_);
        db_->StartTransaction();
        aberta_ = true;
        // Oracle makes a second session wait here until the first one commits or rolls back, while
        // ordinary queries on the table still run. Because the lock is taken before anything is
        // read, numeroBrestova sees whatever an earlier first print has stored.
        executa({QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE")});
    }
    ~TNumeracao()
    {
        // Still true when printing or the update threw before confirma(). The rollback then drops
        // the lock and leaves the invoice unnumbered, so the next attempt starts from the same
        // state. Exceptions are swallowed because one escaping a destructor, above all during
        // unwinding, would end the program.
        if (aberta_) {
            try {
                db_->Rollback();
            } catch (...) {
            }
        }
        // The shared connection is left open for the rest of the program; only one made for this
        // numbering is closed.
        if (propria_)
            propria_->Close();
    }

    // Ties the query to db_, so that it runs in the session that holds the lock. The query is
    // returned unopened, because callers still have to bind their parameters.
    std::unique_ptr<TQuery> consulta(const QStringList& sql)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(db_->DatabaseName());
        for (const QString& linha : sql)
            q->SQL().Add(linha);
        return q;
    }
    // Binds a parameter only when the statement names it, so one routine serves both the LOCK,
    // which has none, and the final UPDATE, which has two. The test is case-sensitive: a statement
    // must spell the names in capitals to get its values.
    void executa(const QStringList& sql, double chave = 0, double numero = 0)
    {
        auto q = consulta(sql);
        if (sql.join(QLatin1Char(' ')).contains(QLatin1String(":SEQUENCIAL_NOTA_ENTRADA")))
            q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
        if (sql.join(QLatin1Char(' ')).contains(QLatin1String(":NUMERO")))
            q->ParamByName(QStringLiteral("NUMERO"))->SetAsFloat(numero);
        q->ExecSQL();
    }
    // Commit ends the transaction and with it the table lock. aberta_ is cleared only after it
    // succeeds, so a commit that throws still leads to the rollback in the destructor.
    void confirma()
    {
        db_->Commit();
        aberta_ = false;
    }

private:
    std::unique_ptr<TDatabase> propria_;
    TDatabase* db_ = nullptr;
    bool aberta_ = false;
};

// Carries the number to print together with what must happen after printing: store it, or only
// renew the mark.
struct TNumeroBrestova {
    double numero = 0;
    bool reservado = false;  // a first print: the number is stored with the mark once sent
};

// Must run on the locked connection, since both the print state and the highest number could
// otherwise change between reading and storing.
TNumeroBrestova numeroBrestova(TNumeracao& n, double chave)
{
    auto nota = n.consulta({QStringLiteral("SELECT NOTA_ENTRADA, USO_INTERNO, CODIGO_EMPRESA FROM KORVEL_MAT.NOTA_ENTRADA"),
                            QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")});
    nota->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    nota->Open();
    if (nota->FieldByName(QStringLiteral("USO_INTERNO"))->AsString() == QLatin1String("I"))
        return {nota->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat(), false};

    const double empresa = nota->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
    // Subquery a takes the company's highest NF number, b the highest within the species and
    // series set in the sales parameters; controla_numeracao_nota = 1 picks b, any other value a.
    // Rows of origin D are left out of both. With 1204 as the highest number the result is 1205,
    // and with no invoice yet NVL turns the null into 0 and the result is 1.
    auto proximo = n.consulta({
        QStringLiteral(" SELECT /*PRG #7591*/ DECODE(p.controla_numeracao_nota, 1, b_nota_entrada, a_nota_entrada ) nota_entrada, "),
        QStringLiteral("        NVL(DECODE(p.controla_numeracao_nota, 1, b_data, a_data), SYSDATE) ultima_data_faturamento"),
        QStringLiteral("   FROM korvel_ven.parametros p,"),
        QStringLiteral("        (SELECT NVL(MAX(n.nota_entrada), 0) + 1 a_nota_entrada, MAX(n.data_emissao) a_data"),
        QStringLiteral("           FROM korvel_mat.nota_entrada n"),
        QStringLiteral("          WHERE n.codigo_empresa = :empresa AND n.especie = 'NF' AND n.origem <> 'D') a,"),
        QStringLiteral("        (SELECT NVL(MAX(n.nota_entrada), 0) + 1 b_nota_entrada, MAX(n.data_emissao) b_data"),
        QStringLiteral("           FROM korvel_mat.nota_entrada n, korvel_ven.parametros pp"),
        QStringLiteral("          WHERE pp.codigo_empresa = :empresa AND n.codigo_empresa = pp.codigo_empresa"),
        QStringLiteral("            AND n.especie = pp.especie AND n.serie = pp.serie AND n.origem <> 'D') b"),
        QStringLiteral("  WHERE p.codigo_empresa = :empresa"),
    });
    proximo->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa);
    proximo->Open();
    if (proximo->IsEmpty()) {
        // Without the sales parameters there is no series to number from.
        ui::MessageDlg(QStringLiteral("A empresa %1 não possui parâmetros de vendas cadastrados: não é possível numerar a nota.")
                           .arg(qint64(std::llround(empresa))),
                       ui::mtWarning, {ui::mbOK});
        Abort();
    }
    // The number exists only in memory so far. What keeps it reserved is the table lock, which
    // must stay until the UPDATE in imprimeBrestova is committed.
    return {proximo->FieldByName(QStringLiteral("nota_entrada"))->AsFloat(), true};
}

void imprimeBrestova(QObject* owner, TRDprint* p, double chave)
{
    // The header is read and checked before the numbering starts, so an invoice without one never
    // takes the lock. As this read comes before the lock, the number to print is not taken from
    // cab but from numeroBrestova.
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(QStringLiteral("/*PRG #7591*/")), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    std::unique_ptr<TQuery> itens;
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };

    // Held until the number is stored with the print mark, or dropped with the lock.
    TNumeracao numeracao;
    // Numbering comes before the printer is opened, so an invoice that can't be numbered starts no
    // document. On a reprint the transaction ends at once, and other stations need not wait for
    // the printing.
    const TNumeroBrestova numero = numeroBrestova(numeracao, chave);
    if (!numero.reservado)
        numeracao.confirma();

    ConfiguraPagina(p, {S20cpp, 160, 66, Seis, false});
    p->Abrir();
    // Declared after numeracao and therefore destroyed before it: if printing throws, the document
    // is dealt with first and the number is given up last.
    TDocumento documento(p);

    p->Imp(4, 124, QStringLiteral("XX"));
    p->ImpF(4, 144, NumeroNota(numero.numero), {comp12});
    p->Imp(9, 2, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
    p->Imp(9, 49, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(12, 2, texto("RAZAO_SOCIAL_FORNECEDOR"));
    p->Imp(12, 104, MascaraCGC(texto("CGC_FORNECEDOR")));
    p->Imp(12, 148, texto("DATA_EMISSAO"));
    p->Imp(14, 4, texto("ENDERECO_FORNECEDOR"));
    p->Imp(14, 124, texto("CEP_FORNECEDOR"));
    p->Imp(14, 148, texto("DATA_ENTRADA"));
    p->Imp(16, 4, texto("CIDADE_FORNECEDOR"));
    p->Imp(16, 66, texto("FONE_FORNECEDOR"));
    p->Imp(16, 95, texto("UF_FORNECEDOR"));
    p->Imp(16, 106, texto("IE_FORNECEDOR"));

    itens = AbreConsulta(owner, SQLItens(QStringLiteral("/*PRG #7591*/"), false), chave);
    auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
    int linha = 19;
    int contador = 0;
    for (; !itens->Eof(); itens->Next(), ++linha, ++contador) {
        p->Imp(linha, 2, item("CODIGO_MATERIAL")->AsString());
        p->Imp(linha, 12, item("DESCRICAO")->AsString().left(40));
        p->Imp(linha, 81, item("UNIDADE_ENTRADA")->AsString());
        // Zero or negative amounts leave their box blank. The same test guards the unit price, the
        // total and the rate below, each on its own, so an item without a rate still shows its
        // quantity.
        if (item("QUANTIDADE_UND")->AsFloat() > 0)
            p->Imp(linha, 87, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
        if (item("VALOR_UNITARIO")->AsFloat() > 0)
            p->Imp(linha, 100, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
        if (item("VALOR_TOTAL")->AsFloat() > 0)
            p->Imp(linha, 120, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
        if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
            p->Imp(linha, 136, Aliquota(item("ALIQUOTA_ICMS")->AsFloat()));
    }
    if (contador > 13)
        limiteExcedido();

    // Three slices of 80 characters are printed and text beyond 240 is dropped. An observation of
    // 200 characters gives 80, 80 and 40; mid() past the end yields an empty string, so short
    // texts need no check.
    const QString obs = U_Rotinas_BD::JuntaLinhas(texto("OBSERVACOES"));
    p->Imp(33, 7, obs.mid(0, 80));
    p->Imp(34, 7, obs.mid(80, 80));
    p->Imp(35, 7, obs.mid(160, 80).trimmed());

    // The order is the one totaisETransportadora expects: five, four, four and four columns. The
    // array's size is part of the parameter's type, so a list of another length does not compile,
    // but a swapped pair would only show on paper.
    static const int colunas[17] = {12, 44, 80, 110, 138, 2, 99, 102, 128, 2, 82, 120, 128, 12, 20, 116, 142};
    totaisETransportadora(p, *cab, 39, 41, 44, 46, 48, colunas, true);
    // Repeats the number at the foot of the form, from the same value as at the top, so the two
    // can't differ.
    p->ImpF(62, 144, NumeroNota(numero.numero), {comp12});

    p->Novapagina();
    documento.Fecha();
    // Number and print mark go into one UPDATE, after the document is closed, so an error before
    // this point stores neither. It has to run through numeracao: from another session the update
    // would wait for the very lock held here.
    if (numero.reservado) {
        numeracao.executa({QStringLiteral(" UPDATE /*PRG #7591*/ KORVEL_MAT.NOTA_ENTRADA "),
                           QStringLiteral("    SET NOTA_ENTRADA = :NUMERO, USO_INTERNO = 'I'"),
                           QStringLiteral("  WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")},
                          chave, numero.numero);
        numeracao.confirma();
    } else {
        // The lock was already released by the early confirma(), so this update is not held up by
        // it. The number stays as it is and only the mark is written.
        MarcaImpressa(chave, QStringLiteral(" UPDATE /*PRG #7591*/ KORVEL_MAT.NOTA_ENTRADA "));
    }
}

// --- Tusquel --------------------------------------------------------------------------------

int imprimeTipoNota(double empresa)
{
    TQuery q;
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("SELECT * FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    q.Open();
    // A company without sales parameters gets 0, which prints no mark. Unlike BrestovaCP's
    // numbering, a missing row doesn't stop this form.
    return q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("IMPRIME_TIPO_NOTA"))->AsInteger();
}

void imprimeTusquel(QObject* owner, TRDprint* p, double chave)
{
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(QString()), chave);
    std::unique_ptr<TQuery> dup = AbreConsulta(owner, SQLDuplicatas(QString()), chave);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, {S20cpp, 170, 72, Seis, p->UsaGerenciadorImpr});
    p->Abrir();
    TDocumento documento(p);
    // This form asks for the printer on every print.
    p->Setup();
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };

    const int tipo = imprimeTipoNota(cab->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    // Only 2 and 3 put the mark on the form; 0, 1 and other values leave the box blank.
    if (tipo == 2 || tipo == 3)
        p->Imp(8, 119, QStringLiteral("XX"));
    p->ImpF(7, 150, NumeroNota(cab->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat()), {comp12});
    p->Imp(14, 8, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
    p->Imp(14, 52, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(17, 9, texto("RAZAO_SOCIAL_FORNECEDOR"));
    p->Imp(17, 115, MascaraCGC(texto("CGC_FORNECEDOR")));
    p->Imp(17, 150, texto("DATA_EMISSAO"));
    p->Imp(19, 9, texto("ENDERECO_FORNECEDOR"));
    p->Imp(19, 128, texto("CEP_FORNECEDOR"));
    p->Imp(19, 150, texto("DATA_ENTRADA"));
    p->Imp(21, 9, texto("CIDADE_FORNECEDOR"));
    p->Imp(21, 70, texto("FONE_FORNECEDOR"));
    p->Imp(21, 98, texto("UF_FORNECEDOR"));
    p->Imp(21, 120, texto("IE_FORNECEDOR"));

    QString duplicatas;
    // Each duplicate adds its title number, due date and value, joined by dashes, in the order in
    // which the query returns them. Without duplicates the text stays empty.
    for (dup->First(); !dup->Eof(); dup->Next())
        duplicatas += dup->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QStringLiteral(" - ") +
                      dup->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString() + QStringLiteral(" - ") +
                      Dinheiro(dup->FieldByName(QStringLiteral("VALOR"))->AsFloat());
    p->Imp(24, 9, duplicatas);

    QStringList sqlItens = SQLItens(QString(), false);
    // Replaces the whole first line of the shared item query, so that line must hold nothing but
    // the opening of the SELECT. QUANTIDADE_UND is then read as the first column.
    sqlItens[0] = QStringLiteral("SELECT I.QUANTIDADE_UND,");
    // Takes the unit price from the column VALOR_UNITARIO instead of VALOR_UNITARIO_ITEM; the
    // result keeps the name, so the loop reads it as usual. The text must match the line in
    // SQLItens exactly: after a rewording there, nothing would be replaced and the other price
    // would be printed without an error.
    sqlItens.replaceInStrings(QStringLiteral("I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"), QStringLiteral("I.VALOR_UNITARIO,"));
    itens = AbreConsulta(owner, sqlItens, chave);
    auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
    int linha = 28;
    int contador = 0;
    for (; !itens->Eof(); itens->Next(), ++linha, ++contador) {
        p->Imp(linha, 6, item("CODIGO_MATERIAL")->AsString());
        p->Imp(linha, 18, item("DESCRICAO")->AsString().left(40));
        p->Imp(linha, 91, item("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
        p->Imp(linha, 99, item("UNIDADE_ENTRADA")->AsString());
        p->Imp(linha, 110, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
        p->Imp(linha, 122, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
        p->Imp(linha, 148, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
        p->Imp(linha, 159, FormatFloat(QStringLiteral("##0.00"), item("ALIQUOTA_ICMS")->AsFloat()));
    }
    if (contador > 13)
        limiteExcedido();

    // Cut as stored, line breaks counted; a break sent to the printer would feed the paper and
    // push the totals below it off their boxes, so it prints as a blank.
    const QString obs = texto("OBSERVACOES");
    // Each break character becomes exactly one blank, so slices keep their length: a carriage
    // return with a line feed prints as two blanks. It is applied after the cut, and on the third
    // slice after trimmed(), which has already removed breaks at its ends.
    auto semQuebra = [](QString t) { return t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    p->Imp(41, 7, semQuebra(obs.mid(0, 80)));
    p->Imp(42, 7, semQuebra(obs.mid(80, 80)));
    p->Imp(43, 7, semQuebra(obs.mid(160, 80).trimmed()));

    static const int colunas[17] = {26, 60, 90, 120, 148, 9, 92, 103, 138, 9, 79, 122, 138, 20, 34, 130, 152};
    totaisETransportadora(p, *cab, 45, 47, 50, 52, 54, colunas, false);
    p->ImpF(68, 107, NumeroNota(cab->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat()), {comp12});

    p->Novapagina();
    documento.Fecha();
    // Marks the invoice only once the document is closed, so an exception during printing leaves
    // it unmarked. The text passed is just the opening of the statement; MarcaImpressa supplies
    // the rest.
    MarcaImpressa(chave, QStringLiteral(" UPDATE KORVEL_MAT.NOTA_ENTRADA "));
}

} // namespace

// SequencialNotaEntrada is the key of the invoice's row, not the number on the paper, which may
// not exist yet when this is called.
void ImprimeNotaEntradaBrestovaCP(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeBrestova(Owner, Printer, SequencialNotaEntrada);
}

void ImprimeNotaEntradaTusquel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeTusquel(Owner, Printer, SequencialNotaEntrada);
}

} // namespace U_Impressao_Matricial
