// The incoming-invoice list's record handlers: a new invoice's defaults, the checks before a post
// and a delete, and what follows them.
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/U_Nota_Entrada_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/translation.h"
#include "framework/forms/screen_helpers.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QFontMetrics>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <set>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_registro_local {

namespace txt {
// Title of the two warnings shown through MessageBox, in steps 11 and 16. The other texts go
// through MessageDlg, which takes no title here.
const QString Advertencia = QStringLiteral(".:: Advertência ::.");
const QString ApiContabil = QStringLiteral(
    "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
    "Manutenção Nota Entrada! ");
// The limits 920 and 969 are written out in this text as well as in the test of step 3, so a
// change of range has to be made in both places.
const QString SerieProdutor = QStringLiteral(
    "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
    "Parametros Comerciais, aba Faturamento!");
// Unlike its neighbours this one is a question: step 5 lets the save go on when the user answers
// yes.
const QString Duplicada = QStringLiteral(
    "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou minúsculo "
    "no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?");
const QString FornecedorInativado = QStringLiteral(
    "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString ClienteInativado = QStringLiteral(
    "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString TransportadoraInativada = QStringLiteral(
    "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ");
const QString SolicitanteInativado = QStringLiteral(
    "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString ModeloObrigatorio = QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! ");
const QString FornecedorInexistente = QStringLiteral("Fornecedor inexistente ou inativo!");
const QString CategoriaInativa = QStringLiteral("Categoria informada não está ativa!");
const QString ChaveObrigatoria = QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!");
const QString SerieNumerica = QStringLiteral("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!");
const QString OrdemCompraPosterior = QStringLiteral("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !");
const QString SemRecepcao = QStringLiteral("Não existe recepção para esta nota. É necessário recepcionar a mercadoria.");
const QString RecepcaoIndevida = QStringLiteral(
    "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\rNão é possível "
    "gravar a nota.");
const QString InformeRecepcao = QStringLiteral(
    "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.\rInforme uma "
    "Recepção!");
const QString ValorNegativo = QStringLiteral(
    "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
    "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!");
const QString TimbradoInvalido = QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!");
const QString VencimentoContrato = QStringLiteral(
    "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!");
const QString SemPermissaoCategoria = QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!");
// Used by the delete handler, not by the save.
const QString ExclusaoComOrdem = QStringLiteral(
    "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA");
} // namespace txt

// Shows the message and then leaves through Abort. Callers write no return after it and some go
// straight on to read a row that the test before it found missing, so it must not come back to
// them.
void erro(const QString& msg)
{
    MessageDlg(msg, mtError, {mbOK});
    Abort();
}

// Refuses the save just as erro does; the difference is the warning icon. It is not a notice after
// which the save continues.
void aviso(const QString& msg)
{
    MessageDlg(msg, mtWarning, {mbOK});
    Abort();
}

// A null pointer, a null value and a text of blanks count as not filled. A numeric zero reads as
// "0" and so counts as filled, which is why step 6 tests its codes for zero separately.
bool preenchido(TField* f) { return f && !f->IsNull() && !f->AsString().trimmed().isEmpty(); }

// Strips the punctuation from tax numbers so that differently typed ones compare equal: "12.3/4-5"
// gives "12345". A text without digits gives an empty string, and step 9 relies on that to move on
// to its next source.
QString somenteDigitos(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// The detail form as the header rules see it: its flags and whether it is on screen. Its
// show-time defaults stand while the form has not set them.
struct EstadoDetalhe {
    // Any text other than the two situations tested in step 2 lets the key through, this default
    // included.
    QString ErroChaveAcessoSefaz = QStringLiteral("N");
    int vNFE_Produtor_Rural = 0;
    int contrato_despesa = 0;
    // Decides in step 10 whether a differing key stops the save (form on screen) or is just
    // reported (form hidden or absent).
    bool naTela = false;
    // While false, steps 7, 25 and 26 are applied, so a save made without the detail form gets
    // those checks.
    bool notaFechada = false;
    // True by default so that, without a detail form, the document model alone decides whether the
    // key is demanded.
    bool chaveHabilitada = true;
};

// Takes a copy of the form's state at the moment of the call; later changes on the form do not
// reach a copy already taken. Without a form the defaults of the struct are returned, so callers
// need no null test of their own.
EstadoDetalhe estadoDetalhe(TF_Nota_Entrada_Detalhe_Novo* d)
{
    EstadoDetalhe e;
    if (!d)
        return e;
    e.ErroChaveAcessoSefaz = d->ErroChaveAcessoSefaz;
    e.vNFE_Produtor_Rural = d->vNFE_Produtor_Rural;
    e.contrato_despesa = d->contrato_despesa;
    e.naTela = d->isVisible();
    // The invoice counts as closed when FechaNota returns false for its key. With no table, or one
    // that is not open, the flag stays false and the invoice is treated as still open.
    e.notaFechada = d->MainTable && d->MainTable->Active()
                    && !d->FechaNota(d->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat());
    e.chaveHabilitada = d->DBEdit_ChaveAcessoNFe->Enabled();
    return e;
}

// Focuses a control of the detail form, when the form is on screen.
void focaDetalhe(TF_Nota_Entrada_Detalhe_Novo* d, TControl* c)
{
    if (!d || !c || !d->isVisible())
        return;
    // Callers show their message first and call Abort right after this. A control that cannot take
    // the focus must not replace that Abort with an exception of its own, so failures are
    // swallowed.
    try {
        framework::FocaControle(c);
    } catch (...) {
    }
}

} // namespace nota_entrada_novo_registro_local
} // namespace

// Fills a freshly inserted record before the user sees it: key and password from sequences,
// company data from a query, then fixed values. The save handler counts on several of them, such
// as the key, ORIGEM and SITUACAO, so a default removed here can change the outcome of a check
// there.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert(TDataSet* DataSet)
{
    lista::campo(DataSet, "TIPO_FRETE")->SetAsString(QStringLiteral("C"));
    lista::campo(DataSet, "TOTAL_PRODUTOS")->SetAsFloat(0);
    lista::campo(DataSet, "VALOR_SERVICO")->SetAsFloat(0);
    lista::campo(DataSet, "VALOR_TOTAL")->SetAsFloat(0);
    // The key is assigned at insert, not at post. The duplicate search of step 5 excludes the
    // invoice by "<> key", and a comparison with null would match no row at all, hiding real
    // duplicates.
    lista::campo(DataSet, "SEQUENCIAL_NOTA_ENTRADA")->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA")));
    if (!Q_Empresa->Active())
        abreEmpresas();
    Variant atual;
    // The company chosen in the list wins; zero means none is chosen and the user's current
    // company is taken. With 3 selected the invoice gets 3, with 0 selected it gets what
    // RetornaEmpresaAtual returns.
    const qint64 empresa = empresaSelecionada().AsInteger() != 0 ? empresaSelecionada().AsInteger()
                                                                  : U_Rotinas_BD::RetornaEmpresaAtual(atual);
    lista::campo(DataSet, "CODIGO_EMPRESA")->SetAsInteger(empresa);
    // One query brings the company's name, state and country code, which are copied to the invoice
    // so that they show before the first save. The country code is also needed just below for the
    // default series.
    auto e = lista::consulta({QStringLiteral("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS"),
                       QStringLiteral("  FROM KORVEL_FIS.EMPRESA E, KORVEL_FIS.PAIS P"),
                       QStringLiteral(" WHERE E.ID_PAIS = P.ID_PAIS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    e->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresa);
    e->Open();
    lista::campo(DataSet, "RAZAO_SOCIAL_EMPRESA")->SetValue(e->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
    lista::campo(DataSet, "UF_EMPRESA")->SetValue(e->FieldByName(QStringLiteral("UF"))->Value());
    lista::campo(DataSet, "CODIGO_PAIS")->SetValue(e->FieldByName(QStringLiteral("CODIGO_PAIS"))->Value());
    // Companies of country 598 start with series "A"; for the others this handler leaves the
    // series to be typed.
    if (lista::campo(DataSet, "CODIGO_PAIS")->AsInteger() == 598)
        lista::campo(DataSet, "SERIE")->SetAsString(QStringLiteral("A"));
    lista::campo(DataSet, "CONFERIDA")->SetAsString(QStringLiteral("N"));
    // The date comes from the database server and not from the workstation clock. It goes through
    // semHora because step 25 compares it by day with the goods' reception.
    lista::campo(DataSet, "DATA_ENTRADA")->SetAsDateTime(lista::semHora(U_Rotinas_BD::RetornaDataServidor()));
    lista::campo(DataSet, "SENHA")->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_SENHA_NOTA")));
    for (const char* f : {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO"})
        lista::campo(DataSet, f)->SetAsFloat(0);
    // The code and its description are separate fields and have to be set together: step 16 tests
    // the code, while the handler after the post tests the description.
    lista::campo(DataSet, "SITUACAO")->SetAsString(QStringLiteral("A"));
    lista::campo(DataSet, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("ABERTA"));
    // A starting value: step 13 sets this field again for a new return, to "D" when the category
    // prints the return note.
    lista::campo(DataSet, "ORIGEM")->SetAsString(QStringLiteral("M"));
    lista::campo(DataSet, "TRANSFERENCIA")->SetAsInteger(0);
    lista::campo(DataSet, "CODIGO_INDICE")->SetAsInteger(1);
    lista::campo(DataSet, "IMPORTADA")->SetAsInteger(0);
    lista::campo(DataSet, "TIPO_DOCUMENTOS_RELACIONADOS")->SetAsString(QStringLiteral("NE"));
    for (const char* f : {"RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO", "VALOR_RESSARCIMENTO"})
        lista::campo(DataSet, f)->SetAsFloat(0);
    // 7.
    if (F_Detalhe)
        F_Detalhe->HabilitaFornecedorOuCliente(0);
}

// Follows the chain of complement invoices back to the first one. Each round looks up the document
// named by Nota_Complemento and Serie_Complemento, then makes the row found the new starting
// point. If 30 complements 20 and 20 complements 10, the rounds find 20, then 10, then nothing,
// and 10 is returned. When the first lookup finds nothing, the caller gets its own values back
// unchanged.
TRetornoNFOrigem TF_Nota_Entrada_Novo::BuscaNFOrigem(const TRetornoNFOrigem& NF)
{
    TRetornoNFOrigem atual = NF;
    // A chain that comes back to an invoice already visited ends there.
    std::set<double> vistas;
    // The starting invoice counts as visited too, so a chain that leads back to it also ends.
    // Without a key there is nothing to remember.
    if (!atual.sequencial_nota_entrada.IsNull())
        vistas.insert(atual.sequencial_nota_entrada.AsFloat());
    while (true) {
        // The same query object serves all rounds, so it is closed before its parameters change;
        // otherwise the previous round's row would still be the open one.
        Q_BuscaNFOrigem->Close();
        Q_BuscaNFOrigem->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(atual.codigo_empresa);
        Q_BuscaNFOrigem->ParamByName(QStringLiteral("NOTA_COMPLEMENTO"))->SetValue(atual.Nota_Complemento);
        Q_BuscaNFOrigem->ParamByName(QStringLiteral("SERIE_COMPLEMENTO"))->SetAsString(atual.Serie_Complemento);
        Q_BuscaNFOrigem->ParamByName(QStringLiteral("DEVOLUCAO"))->SetAsInteger(atual.devolucao);
        Q_BuscaNFOrigem->ParamByName(QStringLiteral("COD_CLI_FOR"))->SetValue(atual.cod_cli_for);
        Q_BuscaNFOrigem->Open();
        if (Q_BuscaNFOrigem->IsEmpty())
            break;
        const double chave = Q_BuscaNFOrigem->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat();
        // The test comes before the copying below, so a repeated row is not taken over. From 10,
        // which complements 20, which complements 10 again, the loop takes 20, meets 10 a second
        // time and returns 20.
        if (!vistas.insert(chave).second)
            break;
        // The row is copied whole because the next round takes its company, partner, return flag
        // and complement from here. Leaving one field out would mix two invoices in a single
        // search.
        atual.sequencial_nota_entrada = Q_BuscaNFOrigem->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
        atual.codigo_empresa = Q_BuscaNFOrigem->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
        atual.Nota_Entrada = Q_BuscaNFOrigem->FieldByName(QStringLiteral("NOTA_ENTRADA"))->Value();
        atual.Serie = Q_BuscaNFOrigem->FieldByName(QStringLiteral("SERIE"))->AsString();
        atual.Nota_Complemento = Q_BuscaNFOrigem->FieldByName(QStringLiteral("NOTA_COMPLEMENTO"))->Value();
        atual.Serie_Complemento = Q_BuscaNFOrigem->FieldByName(QStringLiteral("SERIE_COMPLEMENTO"))->AsString();
        atual.cod_cli_for = Q_BuscaNFOrigem->FieldByName(QStringLiteral("COD_CLI_FOR"))->Value();
        atual.devolucao = int(Q_BuscaNFOrigem->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger());
    }
    Q_BuscaNFOrigem->Close();
    return atual;
}

// Tells whether the invoice must carry an access key: its document model is set, is marked
// electronic, and the key's edit control is enabled. A false answer has a consequence in step 10,
// where the key is then erased from the record.
bool TF_Nota_Entrada_Novo::ExigeChaveAcesso()
{
    const Variant modelo = Q_Nota_Entrada->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_EFD"))->Value();
    // Without a model nothing can be demanded; step 7 is the one that complains about a missing
    // model.
    if (modelo.IsNull())
        return false;
    auto q = lista::consulta({QStringLiteral("SELECT ELETRONICO FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :ID")});
    q->ParamByName(QStringLiteral("ID"))->SetValue(modelo);
    q->Open();
    // Takes a fresh copy of the form's state instead of the one held by the save, so it can be
    // called outside a save as well.
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("ELETRONICO"))->AsInteger() == 1 && nota_entrada_novo_registro_local::estadoDetalhe(F_Detalhe).chaveHabilitada;
}

// What the save of an invoice header checks, in the order of its rules; each group below reads
// the record, the detail form as the rules see it and the invoice's category.
struct TF_Nota_Entrada_Novo::GravacaoNota {
    // Not owned: the record belongs to the dataset that raised the event, and this struct lives
    // for one save.
    TDataSet* DataSet;
    nota_entrada_novo_registro_local::EstadoDetalhe detalhe;
    // Fixed at the start of the save from the dataset's state. Rules meant for the first post,
    // such as the own number of step 19, depend on it.
    bool novo;
    // The trimmed key as it was when the save began. Step 10 may clear the field in the record,
    // but this copy does not change with it.
    QString chave;
    // Null until steps 1 to 3 are done, so that group must not call c(). Afterwards it is open but
    // may hold no row.
    std::unique_ptr<TQuery> cat;
    // True just when a category row exists and is marked as a return, so a rule that tests it may
    // read the category without asking again whether the query is empty.
    bool categoriaDevolucao = false;

    TField* f(const char* nome) const { return lista::campo(DataSet, nome); }
    // Needs the category query open and with a row. The rules that use it first test for an empty
    // query, or test categoriaDevolucao, which implies a row.
    TField* c(const char* nome) const { return cat->FieldByName(QString::fromLatin1(nome)); }
};

// Runs the 26 rules in four groups before the record is written; a refusal leaves through Abort,
// so the rules after it do not run. The rules also write to the record (DIFAL form, key, origin,
// situation, number, stamp, entry date), so their order matters: step 13 sets the origin that step
// 17 tests, and step 17 takes the lock under which step 19 draws the number.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost(TDataSet* DataSet)
{
    // The members are filled by position, in the order they are declared; the null pointer is the
    // category, loaded after the first group.
    GravacaoNota g{DataSet, nota_entrada_novo_registro_local::estadoDetalhe(F_Detalhe), DataSet->State() == dsInsert,
                   lista::campo(DataSet, "CHAVE_ACESSO_NFE")->AsString().trimmed(), nullptr};
    // These rules need no category, so a refusal here saves the query below.
    verificaOrigemDaNota(g);

    // The invoice's category, read by most rules.
    g.cat = lista::consulta({QStringLiteral("SELECT * FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"),
                     QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA")});
    // An invoice with no category gives a null parameter, which matches no row. The rules that
    // read the category are then skipped, and step 24 finally refuses the save because its count
    // is zero.
    g.cat->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(lista::campo(DataSet, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value());
    g.cat->Open();
    g.categoriaDevolucao = !g.cat->IsEmpty() && g.cat->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger() == 1;

    verificaParceirosDaNota(g);
    verificaChaveDaNota(g);
    verificaRecepcaoENumeroDaNota(g);
    verificaRestricoesDaNota(g);
}

// Steps 1 to 3: the outside interface, the key the tax authority refused, the producer series.
void TF_Nota_Entrada_Novo::verificaOrigemDaNota(GravacaoNota& g)
{
    // 1. Invoices of the outside accounting interface are kept there.
    if (nota_entrada_novo_registro_local::preenchido(g.f("IMPORTACAO_TOLVEX_API")))
        nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::ApiContabil);

    // 2. A key the tax authority reports cancelled or unknown.
    const QString situacaoSefaz = g.detalhe.ErroChaveAcessoSefaz.trimmed();
    // Both conditions are needed: after the user empties the key, the situation reported for the
    // old one no longer blocks the save. The comparison is exact, capitals and accent included.
    if ((situacaoSefaz == QLatin1String("CANCELADA") || situacaoSefaz == QStringLiteral("NÃO LOCALIZADA")) && !g.chave.isEmpty())
        nota_entrada_novo_registro_local::erro(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + g.chave +
             QStringLiteral(" pois ela se encontra com a situação ") + situacaoSefaz +
             QStringLiteral(", na SEFAZ! Por favor,verifique! "));

    // 3. Producer NF-e series range.
    if (g.detalhe.vNFE_Produtor_Rural == 1 && !g.f("SERIE")->AsString().trimmed().isEmpty()) {
        // The whole text must be a number: "0925" is read as 925 and passes, "925A" fails the
        // conversion and is refused. Both ends of the range are accepted, so 920 and 969 pass
        // while 919 and 970 do not. A blank series does not get this far.
        bool ok = false;
        const int serie = g.f("SERIE")->AsString().trimmed().toInt(&ok);
        if (!ok || serie < 920 || serie > 969)
            nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::SerieProdutor);
    }
}

// Steps 4 to 8: the partner, the duplicate document, inactive entities, the document model, the supplier.
void TF_Nota_Entrada_Novo::verificaParceirosDaNota(GravacaoNota& g)
{
    // 4. The partner of the header.
    const bool devolucao = g.categoriaDevolucao;
    // While an XML import is under way the partner may still be missing, so this test is skipped.
    if (!vNotaImportacaoXML) {
        // A return comes from a customer, any other entry from a supplier. With no category found
        // the invoice counts as not being a return and a supplier is asked for.
        TField* parceiro = devolucao ? g.f("CODIGO_CLIENTE") : g.f("CODIGO_FORNECEDOR");
        if (!nota_entrada_novo_registro_local::preenchido(parceiro))
            nota_entrada_novo_registro_local::erro(QStringLiteral("Informe o ") + (devolucao ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor")) +
                 QStringLiteral(" para prosseguir com o cadastro da Nota de Entrada"));
    }

    // 5. The same document typed twice, but for the case of its kind.
    {
        // Decided by which code is filled and not by the category, so the search uses the partner
        // that the record really carries.
        const bool porFornecedor = !g.f("CODIGO_FORNECEDOR")->IsNull();
        // The invoice itself is left out by its key, so saving it again does not report it as its
        // own duplicate. NVL turns a missing number into 0, matching the 0 that AsFloat is
        // expected to give for a null field. UPPER on both sides makes "nf" and "NF" the same
        // kind.
        QStringList sql = {
            QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA"),
            QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA"),
            QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            porFornecedor ? QStringLiteral("   AND CODIGO_FORNECEDOR = :PARCEIRO") : QStringLiteral("   AND CODIGO_CLIENTE = :PARCEIRO"),
            QStringLiteral("   AND NVL(NOTA_ENTRADA, 0) = :NOTA_ENTRADA"),
            QStringLiteral("   AND SERIE = :SERIE"),
            QStringLiteral("   AND UPPER(ESPECIE) = UPPER(:ESPECIE)"),
            QStringLiteral("   AND ORIGEM = :ORIGEM"),
        };
        // The same number may exist for different rural properties of one supplier, so the
        // property narrows the search when it is filled.
        if (!g.f("ID_PROPRIEDADE_RURAL")->IsNull())
            sql << QStringLiteral("   AND ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL");
        auto q = lista::consulta(sql);
        q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(g.f("SEQUENCIAL_NOTA_ENTRADA")->Value());
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(g.f("CODIGO_EMPRESA")->Value());
        q->ParamByName(QStringLiteral("PARCEIRO"))->SetValue(porFornecedor ? g.f("CODIGO_FORNECEDOR")->Value() : g.f("CODIGO_CLIENTE")->Value());
        q->ParamByName(QStringLiteral("NOTA_ENTRADA"))->SetAsFloat(g.f("NOTA_ENTRADA")->AsFloat());
        q->ParamByName(QStringLiteral("SERIE"))->SetAsString(g.f("SERIE")->AsString());
        q->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(g.f("ESPECIE")->AsString());
        q->ParamByName(QStringLiteral("ORIGEM"))->SetAsString(g.f("ORIGEM")->AsString());
        // The parameter exists only if the clause above was added, hence a lookup that may find
        // nothing instead of ParamByName.
        if (TParam* p = q->Params().FindParam(QStringLiteral("ID_PROPRIEDADE_RURAL")))
            p->SetValue(g.f("ID_PROPRIEDADE_RURAL")->Value());
        q->Open();
        // The question is asked only when the count is above zero. Any answer but yes gives up the
        // save.
        if (q->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0 &&
            MessageDlg(nota_entrada_novo_registro_local::txt::Duplicada, mtConfirmation, {mbYes, mbNo}) != mrYes)
            Abort();
    }

    // 6. Partners whose entity is inactive.
    struct Ativo {
        // Field of the invoice that holds the partner's code; chave below is the matching column
        // in the partner's own table. The two are kept apart although the names coincide in the
        // rows given here.
        const char* codigo;
        const char* nome;
        const char* tabela;
        const char* chave;
        // A reference is enough because the texts are constants of the namespace and outlive this
        // local table.
        const QString& mensagem;
    };
    // To check another kind of partner, add a row. The order decides which message appears when
    // several are inactive, since the first refusal ends the save: supplier, customer, carrier,
    // requester.
    const Ativo ativos[] = {
        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "KORVEL_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", nota_entrada_novo_registro_local::txt::FornecedorInativado},
        {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "KORVEL_FIN.CLIENTE", "CODIGO_CLIENTE", nota_entrada_novo_registro_local::txt::ClienteInativado},
        {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL", "KORVEL_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA", nota_entrada_novo_registro_local::txt::TransportadoraInativada},
        {"CODIGO_FUNCIONARIO", "NOME", "KORVEL_RH.FUNCIONARIO", "CODIGO_FUNCIONARIO", nota_entrada_novo_registro_local::txt::SolicitanteInativado},
    };
    for (const Ativo& a : ativos) {
        TField* codigo = g.f(a.codigo);
        // A partner that is absent, zero or shown without a name is not checked. The zero needs
        // its own test because it would count as a filled value.
        if (codigo->IsNull() || codigo->AsFloat() == 0 || !nota_entrada_novo_registro_local::preenchido(g.f(a.nome)))
            continue;
        Variant entidade;
        // The active state belongs to the entity and not to the supplier or customer row, so the
        // entity's id is fetched first and then tested.
        U_Rotinas_BD::BuscaValorCampo(QString::fromLatin1(a.tabela), QStringLiteral("ID_ENTIDADE"), QString::fromLatin1(a.chave),
                                      entidade, codigo->Value());
        if (U_Rotinas_BD::EntidadeAtiva(entidade.AsFloat()) == 0)
            nota_entrada_novo_registro_local::erro(a.mensagem);
    }

    // 7. The document model.
    if (!g.detalhe.notaFechada && !nota_entrada_novo_registro_local::preenchido(g.f("CODIGO_MODELO_DOCUMENTO"))) {
        if (F_Detalhe)
            F_Detalhe->PageControl1->SetActivePage(F_Detalhe->TabSheetItens);
        // The message, the focus and the Abort are written out separately because erro would leave
        // before the focus could be moved. Steps 8 and 10 do the same.
        MessageDlg(nota_entrada_novo_registro_local::txt::ModeloObrigatorio, mtError, {mbOK});
        nota_entrada_novo_registro_local::focaDetalhe(F_Detalhe, F_Detalhe ? F_Detalhe->edtModeloDocumento : nullptr);
        Abort();
    }

    // 8. But for returns, an active supplier.
    if (!g.cat->IsEmpty() && !g.categoriaDevolucao) {
        // Differs from step 6: there the entity must be active, here the supplier's own row must
        // exist with SITUACAO 'A'. The same query brings the supplier's DIFAL form, saving a
        // second trip.
        auto forn = lista::consulta({QStringLiteral("SELECT FORMA_CALCULO_DIFAL FROM KORVEL_MAT.FORNECEDOR"),
                              QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND SITUACAO = 'A'")});
        forn->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(g.f("CODIGO_FORNECEDOR")->Value());
        forn->Open();
        if (forn->IsEmpty()) {
            MessageDlg(nota_entrada_novo_registro_local::txt::FornecedorInexistente, mtError, {mbOK});
            nota_entrada_novo_registro_local::focaDetalhe(F_Detalhe, F_Detalhe ? F_Detalhe->DBEdit1 : nullptr);
            Abort();
        }
        // A supplier with a DIFAL form imposes it on the invoice at each save that reaches this
        // point, replacing what was there. A supplier without one leaves the invoice's value
        // alone.
        if (nota_entrada_novo_registro_local::preenchido(forn->FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL"))))
            g.f("FORMA_CALCULO_DIFAL")->SetValue(forn->FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL"))->Value());
    }
    if (!g.cat->IsEmpty() && g.c("ATIVA")->AsInteger() == 0 && g.novo)
        nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::CategoriaInativa);
}

// Steps 9 to 13: the issuer's number and the access key, self-complement, late purchase orders, a return's origin.
void TF_Nota_Entrada_Novo::verificaChaveDaNota(GravacaoNota& g)
{
    // 9. The issuer's tax number, and the company's.
    QString cnpjEmitente;
    // Finds the number that the access key is checked against. A rural property takes precedence
    // over the supplier and the customer. The outer joins in its query keep the property's row
    // even when it has no producer or the producer has no entity.
    if (!g.f("ID_PROPRIEDADE_RURAL")->IsNull()) {
        // The property's own number, else its producer's (CPF or CNPJ), else the producer's entity's.
        auto pr = lista::consulta({QStringLiteral("SELECT PR.CNPJ_PROPRIEDADE,"),
                            QStringLiteral("       DECODE(P.POSSUI_CNPJ, 0, P.CPF_CNPJ, P.CNPJ) CPF_CNPJ_PECUARISTA,"),
                            QStringLiteral("       E.CPF_CNPJ CPF_CNPJ_ENTIDADE"),
                            QStringLiteral("  FROM KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_PEC.PECUARISTA P, KORVEL_VEN.ENTIDADE E"),
                            QStringLiteral(" WHERE P.ID_PECUARISTA (+) = PR.ID_PECUARISTA"),
                            QStringLiteral("   AND E.ID_ENTIDADE (+) = P.ID_ENTIDADE"),
                            QStringLiteral("   AND PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL")});
        pr->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(g.f("ID_PROPRIEDADE_RURAL")->Value());
        pr->Open();
        // Takes the first source that yields digits, in this order. If the property's number is
        // empty or holds just punctuation, the producer's is tried, then the entity's. With no row
        // at all the number stays empty.
        for (const char* c : {"CNPJ_PROPRIEDADE", "CPF_CNPJ_PECUARISTA", "CPF_CNPJ_ENTIDADE"})
            if (cnpjEmitente.isEmpty() && !pr->IsEmpty())
                cnpjEmitente = nota_entrada_novo_registro_local::somenteDigitos(pr->FieldByName(QString::fromLatin1(c))->AsString());
    } else {
        // The supplier's number if the invoice has a supplier, otherwise the customer's, as on a
        // return.
        cnpjEmitente = nota_entrada_novo_registro_local::somenteDigitos(!g.f("CODIGO_FORNECEDOR")->IsNull() ? g.f("CGC_FORNECEDOR")->AsString() : g.f("CGC_CLIENTE")->AsString());
    }
    if (!Q_Empresa->Active())
        abreEmpresas();
    const QString cnpjEmpresa = nota_entrada_novo_registro_local::somenteDigitos(Q_Empresa->FieldByName(QStringLiteral("CGC"))->AsString());

    // 10. The access key of an electronic document.
    if (ExigeChaveAcesso()) {
        if (g.chave.isEmpty()) {
            MessageDlg(nota_entrada_novo_registro_local::txt::ChaveObrigatoria, mtWarning, {mbOK});
            nota_entrada_novo_registro_local::focaDetalhe(F_Detalhe, F_Detalhe ? F_Detalhe->DBEdit_ChaveAcessoNFe : nullptr);
            Abort();
        }
        // The series is compared with the key as a number, so it has to convert: "001" becomes 1,
        // while "A" or an empty series is refused here.
        bool serieOk = false;
        const int serie = g.f("SERIE")->AsString().trimmed().toInt(&serieOk);
        if (!serieOk) {
            MessageDlg(nota_entrada_novo_registro_local::txt::SerieNumerica, mtWarning, {mbOK});
            nota_entrada_novo_registro_local::focaDetalhe(F_Detalhe, F_Detalhe ? F_Detalhe->DBEdit3 : nullptr);
            Abort();
        }
        // The key is checked against the numeric code of the partner's state, so the two letters
        // of the state are translated through the table of states first. A state missing from that
        // table and a state without a code are refused with different texts, as each is corrected
        // differently.
        const QString uf = g.f("UF_CLIENTE_FORNECEDOR")->AsString();
        auto est = lista::consulta({QStringLiteral("SELECT CODIGO_ORGAO_SEFAZ FROM KORVEL_MAT.ESTADO WHERE UF = :UF")});
        est->ParamByName(QStringLiteral("UF"))->SetAsString(uf);
        est->Open();
        if (est->IsEmpty())
            nota_entrada_novo_registro_local::aviso(QStringLiteral("Estado (") + uf +
                  QStringLiteral(") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor Verifique o Cadastro!"));
        const int orgao = int(est->FieldByName(QStringLiteral("CODIGO_ORGAO_SEFAZ"))->AsInteger());
        // Zero stands for a code that was not filled in.
        if (orgao == 0)
            nota_entrada_novo_registro_local::aviso(QStringLiteral("É Necessário informar o Código do Orgão Sefaz para o Estado ") + uf +
                  QStringLiteral(", Esse Código deve ser informado no Cadastro de estado!"));
        QString mensagens;
        // Compares the key with the invoice's own data: state code, issuer, company, number,
        // series, model and issue date. The returned text describes the difference; a blank one
        // means that the key agrees.
        const QString divergencia = U_Digitos_Verificadores::ValidaChaveAcesso(
            g.chave, orgao, cnpjEmitente, cnpjEmpresa, int(g.f("NOTA_ENTRADA")->AsInteger()), serie,
            g.f("CODIGO_MODELO_DOCUMENTO")->AsString().toInt(), g.f("DATA_EMISSAO")->AsDateTime(), mensagens);
        if (!divergencia.trimmed().isEmpty()) {
            // An import that saves without the form on screen keeps its key and goes on: its
            // saves of the same invoice tell the same thing once.
            const QString aviso = g.f("SEQUENCIAL_NOTA_ENTRADA")->AsString() + QLatin1Char('|') + g.chave + QLatin1Char('|') + divergencia;
            // With the form on screen the warning appears at each attempt, since the user has to
            // correct the key. Otherwise it appears unless it is the same as the last one
            // remembered.
            if (g.detalhe.naTela || aviso != avisoChaveMostrado_)
                MessageDlg(divergencia, mtWarning, {mbOK});
            if (g.detalhe.naTela) {
                // Forgetting the last warning means that a later save without the form will report
                // it again.
                avisoChaveMostrado_.clear();
                nota_entrada_novo_registro_local::focaDetalhe(F_Detalhe, F_Detalhe ? F_Detalhe->DBEdit_ChaveAcessoNFe : nullptr);
                Abort();
            }
            // Remembered just for saves without the form; with the form on screen the Abort above
            // has already left.
            avisoChaveMostrado_ = aviso;
        }
    } else {
        // The invoice is not required to have a key, so whatever was typed or left over from an
        // earlier model is removed from the record.
        g.f("CHAVE_ACESSO_NFE")->Clear();
    }

    // 11. An invoice cannot complement itself.
    if (g.f("NOTA_COMPLEMENTO")->AsFloat() == g.f("NOTA_ENTRADA")->AsFloat() &&
        g.f("SERIE_COMPLEMENTO")->AsString() == g.f("SERIE")->AsString()) {
        // Number and series must both match for the refusal: 150/1 complementing 150/1 is stopped,
        // 150/1 complementing 150/2 is accepted.
        MessageBox(QStringLiteral("O N° da NF(") + g.f("NOTA_ENTRADA")->AsString() + QLatin1Char('/') + g.f("SERIE")->AsString() +
                       QStringLiteral(") não pode ser igual ao N° da NF Complementar(") + g.f("NOTA_COMPLEMENTO")->AsString() +
                       QLatin1Char('/') + g.f("SERIE_COMPLEMENTO")->AsString() + QLatin1Char(')'),
                   nota_entrada_novo_registro_local::txt::Advertencia, MB_OK | MB_ICONWARNING);
        Abort();
    }

    // 12. Purchase orders issued after the invoice.
    if (!g.cat->IsEmpty() && g.c("VALIDAR_EMISSAO_ORDEM_COMPRA")->AsInteger() == 1 && !g.f("DATA_EMISSAO")->IsNull()) {
        // TRUNC on both sides compares days without the time. An order issued later on the same
        // day as the invoice passes; one from the next day is counted and stops the save.
        auto oc = lista::consulta({QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_MAT.V_ORDEM_COMPRA_ENTREGUE"),
                            QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                            QStringLiteral("   AND TRUNC(DATA_EMISSAO) > TRUNC(:DATA_EMISSAO)")});
        oc->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(g.f("SEQUENCIAL_NOTA_ENTRADA")->Value());
        oc->ParamByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(g.f("DATA_EMISSAO")->AsDateTime());
        oc->Open();
        if (oc->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0)
            nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::OrdemCompraPosterior);
    }

    // 13. A new return whose note the company prints is its own document.
    if (g.novo && g.categoriaDevolucao)
        g.f("ORIGEM")->SetAsString(g.c("IMPRIME_NOTA_DEVOLUCAO")->AsInteger() == 1 ? QStringLiteral("D") : QStringLiteral("M"));
}

// Steps 14 to 19: physical reception, accounts, a complemented return's origin, locks, cancelled and own numbers.
void TF_Nota_Entrada_Novo::verificaRecepcaoENumeroDaNota(GravacaoNota& g)
{
    // 14. Physical reception of the goods.
    if (!g.cat->IsEmpty()) {
        // Read once because it is used in two places: inside the "EN" flow below and in the
        // general test at the end of this step.
        const bool pedeRecepcao = g.c("SOLICITA_NUMERO_RECEPCAO")->AsInteger() == 1;
        if (vFluxoEntrada == QLatin1String("EN") && !g.categoriaDevolucao) {
            // Starts as the invoice itself, so for a category without complement the reception is
            // searched under the invoice's own number. For a complement category the goods came
            // with the first invoice, whose number and series BuscaNFOrigem puts here instead.
            TRetornoNFOrigem origem;
            origem.codigo_empresa = g.f("CODIGO_EMPRESA")->Value();
            origem.sequencial_nota_entrada = g.f("SEQUENCIAL_NOTA_ENTRADA")->Value();
            origem.cod_cli_for = g.f("CODIGO_FORNECEDOR")->Value();
            origem.devolucao = 0;
            origem.Nota_Entrada = g.f("NOTA_ENTRADA")->Value();
            origem.Serie = g.f("SERIE")->AsString();
            origem.Nota_Complemento = g.f("NOTA_COMPLEMENTO")->Value();
            origem.Serie_Complemento = g.f("SERIE_COMPLEMENTO")->AsString();
            if (g.c("NOTA_COMPLEMENTO")->AsInteger() == 1)
                origem = BuscaNFOrigem(origem);
            // A reception is tied to the entity and not to the supplier code, hence the join
            // through the supplier's ID_ENTIDADE.
            auto rec = lista::consulta({QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_VEN.RECEPCAO_PRODUTO R, KORVEL_MAT.FORNECEDOR F"),
                                 QStringLiteral(" WHERE R.NUMERO_DOCUMENTO = :NOTA_ENTRADA AND R.SERIE = :SERIE"),
                                 QStringLiteral("   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND R.ID_ENTIDADE = F.ID_ENTIDADE")});
            rec->ParamByName(QStringLiteral("NOTA_ENTRADA"))->SetValue(origem.Nota_Entrada);
            rec->ParamByName(QStringLiteral("SERIE"))->SetAsString(origem.Serie);
            // The supplier is taken from the record being saved; just the number and the series
            // come from the origin invoice.
            rec->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(g.f("CODIGO_FORNECEDOR")->Value());
            rec->Open();
            const bool existeRecepcao = rec->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0;
            // With "S" the save is refused when a reception exists and the category asks for one
            // but the invoice is not linked to it. With any other value the mere existence of a
            // reception is a refusal, because these goods are not meant to enter stock through
            // this invoice.
            if (g.c("ATUALIZA_ESTOQUE_ENTRADA")->AsString() == QLatin1String("S")) {
                if (existeRecepcao && pedeRecepcao && g.f("ID_RECEPCAO_PRODUTO")->IsNull())
                    nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::SemRecepcao);
            } else if (existeRecepcao) {
                nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::RecepcaoIndevida);
            }
        }
        // Outside the "EN" condition on purpose of the rule itself: it holds for returns and for
        // the other flows too. A category that asks for a reception needs it linked to the
        // invoice.
        if (pedeRecepcao && g.f("ID_RECEPCAO_PRODUTO")->IsNull())
            nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::InformeRecepcao);
    }

    // 15. The accounting account and cost object of a unified chart of accounts.
    if (F_Detalhe && F_Detalhe->plano_contas_unificado == 1)
        F_Detalhe->validaContaContabilNota();

    // 16. A return that complements another needs its origin invoice when it is being closed.
    if (!g.cat->IsEmpty() && g.categoriaDevolucao && g.c("NOTA_COMPLEMENTO")->AsInteger() == 1 &&
        g.f("SITUACAO")->AsString() == QLatin1String("F") && g.f("SITUACAO_NOTA")->AsString() != QLatin1String("F")) {
        // Reached at the change to closed: the new situation is "F" while SITUACAO_NOTA is not yet
        // "F". A return that is still open may therefore be saved before its origin is known.
        auto o = lista::consulta({QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA"),
                           QStringLiteral(" WHERE NOTA_ENTRADA = :NOTA_COMPLEMENTO AND SERIE = :SERIE_COMPLEMENTO"),
                           QStringLiteral("   AND (CODIGO_CLIENTE = :CODIGO_CLIENTE OR CODIGO_FORNECEDOR = :CODIGO_CLIENTE)")});
        o->ParamByName(QStringLiteral("NOTA_COMPLEMENTO"))->SetValue(g.f("NOTA_COMPLEMENTO")->Value());
        o->ParamByName(QStringLiteral("SERIE_COMPLEMENTO"))->SetAsString(g.f("SERIE_COMPLEMENTO")->AsString());
        o->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(g.f("CODIGO_CLIENTE")->Value());
        o->Open();
        if (o->FieldByName(QStringLiteral("QTDE"))->AsInteger() == 0) {
            MessageBox(QStringLiteral("A categoria Informada (") + g.f("NOME_CATEGORIA")->AsString() +
                           QStringLiteral(") é do tipo \"Nota de Complemento\" e necessita da NF de Origem. ") + QLatin1Char('\r') +
                           QStringLiteral("A NF informada (") + g.f("NOTA_COMPLEMENTO")->AsString() + QLatin1Char('-') +
                           g.f("SERIE_COMPLEMENTO")->AsString() + QStringLiteral(") não existe."),
                       nota_entrada_novo_registro_local::txt::Advertencia, MB_OK | MB_ICONWARNING);
            Abort();
        }
    }

    // 17. The company's own NF-e in production: the numbering tables are locked to the end of
    // this save's transaction.
    if (utiliza_nfe == 1 && tipo_ambiente == 1 && g.f("ORIGEM")->AsString() == QLatin1String("D") && g.novo) {
        // Both locks are taken in one block, with NOTA_SAIDA first. Other code that locks these
        // two tables should keep the same order, or two sessions could wait for each other. A
        // second save that arrives here waits until the first transaction ends, so the two cannot
        // draw a number at the same time.
        auto l = lista::consulta({QStringLiteral("BEGIN /*PRG #1753*/"),
                           QStringLiteral("  LOCK TABLE KORVEL_MAT.NOTA_SAIDA IN EXCLUSIVE MODE;"),
                           QStringLiteral("  LOCK TABLE KORVEL_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE;"),
                           QStringLiteral("END;")});
        l->ExecSQL();
    }

    // 18. The issued document was cancelled.
    {
        // A neutral start: just "C" has an effect below, so an invoice without an issued document,
        // or whose document is not found, keeps its situation.
        QString situacaoNf = QStringLiteral("D");
        if (!g.f("ID_NOTA_FISCAL")->IsNull()) {
            Variant v;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_NFE.NOTA_FISCAL"), QStringLiteral("SITUACAO"),
                                          QStringLiteral("ID_NOTA_FISCAL"), v, g.f("ID_NOTA_FISCAL")->Value());
            if (!v.IsNull())
                situacaoNf = v.AsString();
        }
        // The cancellation of the issued document prevails over what the record says. The field is
        // written only if it differs.
        if (situacaoNf == QLatin1String("C") && g.f("SITUACAO")->AsString() != QLatin1String("C"))
            g.f("SITUACAO")->SetAsString(QStringLiteral("C"));
    }

    // 19. The number of a document the company prints itself.
    if (g.novo && g.f("IMPRIME_NOTA")->AsInteger() == 1) {
        // The return is tested first, so a return is numbered as "DS" even when the rural producer
        // flag is set.
        const QString tipo = g.categoriaDevolucao ? QStringLiteral("DS")
                             : g.detalhe.vNFE_Produtor_Rural == 1 ? QStringLiteral("NEP")
                                                                 : QStringLiteral("NE");
        // Drawn here only, once per saved invoice, inside the transaction that holds the lock.
        auto proprio = lista::consulta({QStringLiteral("SELECT /*PRG #1753*/ KORVEL_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL")});
        // Uses the form's query when there is a form and the local one otherwise. The pointer owns
        // neither: proprio is released at the end of this block and the other stays with the form.
        TQuery* n = F_Detalhe ? F_Detalhe->Q_NumeroNFe : proprio.get();
        // The form's query may still be open from an earlier use, and it has to be opened anew
        // with these parameters for the function to be called again.
        n->Close();
        n->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(g.f("CODIGO_EMPRESA")->Value());
        n->ParamByName(QStringLiteral("TIPO_NOTA"))->SetAsString(tipo);
        n->Open();
        // Replaces any number already in the field. Step 25 reads the field after this, so it
        // searches receptions by the number drawn here.
        g.f("NOTA_ENTRADA")->SetValue(n->FieldByName(QStringLiteral("NUMERO_NOTA"))->Value());
        n->Close();
    }
}

// Steps 20 to 26: cattle orders, the total, fiscal stamp, contract instalment, user categories, dates, municipalities.
void TF_Nota_Entrada_Novo::verificaRestricoesDaNota(GravacaoNota& g)
{
    // 20. Cattle purchase orders the category asks for.
    if (!g.cat->IsEmpty() && g.c("EXIGE_ORDEM_COMPRA_ANIMAIS")->AsInteger() == 1 && F_Detalhe &&
        F_Detalhe->valida_ordem_compra_animais &&
        (!F_Detalhe->qryOrdCompAnimais->Active() || F_Detalhe->qryOrdCompAnimais->IsEmpty()))
        nota_entrada_novo_registro_local::erro(QStringLiteral("A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"));

    // 21. The total.
    if (g.f("VALOR_TOTAL")->AsFloat() < 0)
        nota_entrada_novo_registro_local::aviso(nota_entrada_novo_registro_local::txt::ValorNegativo);

    // 22. The fiscal stamp of companies of country 5860.
    if (!Q_ConfigKorvel->Active())
        Q_ConfigKorvel->Open();
    // Applies when the configured company's country is 5860 and a stamp number was typed; a blank
    // stamp is not demanded here.
    if (Q_ConfigKorvel->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsInteger() == 5860 && nota_entrada_novo_registro_local::preenchido(g.f("NUMERO_TIMBRADO"))) {
        // The stamp must belong to the invoice's supplier or, when the partner is a customer, to a
        // supplier that shares that customer's entity. Because of the ordering, the row used below
        // is the one with the earliest expiry if several match.
        auto t = lista::consulta({QStringLiteral("SELECT T.ID_CONTROLE_TIMBRADO, T.DATA_VALIDADE FROM KORVEL_FIS.CONTROLE_TIMBRADO T"),
                           QStringLiteral(" WHERE T.NUMERO_TIMBRADO = :NUMERO_TIMBRADO"),
                           QStringLiteral("   AND (T.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
                           QStringLiteral("        OR T.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F,"),
                           QStringLiteral("                                          KORVEL_FIN.CLIENTE C"),
                           QStringLiteral("                                    WHERE F.ID_ENTIDADE = C.ID_ENTIDADE"),
                           QStringLiteral("                                      AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE))"),
                           QStringLiteral(" ORDER BY T.DATA_VALIDADE")});
        t->ParamByName(QStringLiteral("NUMERO_TIMBRADO"))->SetAsString(g.f("NUMERO_TIMBRADO")->AsString());
        t->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(g.f("CODIGO_FORNECEDOR")->Value());
        t->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(g.f("CODIGO_CLIENTE")->Value());
        t->Open();
        if (t->IsEmpty())
            nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::TimbradoInvalido);
        // The stamp's id and expiry date are taken from the control table and overwrite what the
        // record had, so they agree with the number typed.
        g.f("ID_CONTROLE_TIMBRADO")->SetValue(t->FieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO"))->Value());
        g.f("DATA_VALIDADE")->SetValue(t->FieldByName(QStringLiteral("DATA_VALIDADE"))->Value());
    }

    // 23. The instalment of an expense contract.
    if (g.detalhe.contrato_despesa == 1 && !g.f("ID_CONTRATO")->IsNull() && !g.f("VENCIMENTO_PARCELA")->IsNull() &&
        g.f("VENCIMENTO_PARCELA")->AsDateTime() < g.f("DATA_ENTRADA")->AsDateTime())
        nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::VencimentoContrato);

    // 24. Categories restricted to some users.
    {
        // The count is zero when the category does not exist, is inactive, or is restricted and
        // does not list the user. USER is Oracle's name of the connected session's login, so the
        // permission follows the database login. A null restriction flag counts as unrestricted.
        auto p = lista::consulta({QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
                           QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
                           QStringLiteral("   AND C.ATIVA = 1"),
                           QStringLiteral("   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0"),
                           QStringLiteral("        OR EXISTS (SELECT 1 FROM KORVEL_MAT.CATEGORIA_ENTRADA_USUARIO U"),
                           QStringLiteral("                    WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"),
                           QStringLiteral("                      AND UPPER(U.USUARIO) = USER))")});
        p->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(g.f("SEQUENCIAL_CATEGORIA_ENTRADA")->Value());
        p->Open();
        if (p->FieldByName(QStringLiteral("QTDE"))->AsInteger() == 0)
            nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::SemPermissaoCategoria);
    }

    // 25. The entry date against the physical reception.
    if (!g.detalhe.notaFechada && !g.cat->IsEmpty() && g.c("POSSUI_RECEPCAO_FISICA")->AsInteger() == 1) {
        // Here the reception must also match the company and the document type 'N', and its entity
        // is found by code, unlike the search of step 14.
        auto r = lista::consulta({QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO"),
                           QStringLiteral("  FROM KORVEL_VEN.RECEPCAO_PRODUTO R, KORVEL_VEN.ENTIDADE E"),
                           QStringLiteral(" WHERE R.TIPO_DOCUMENTO = 'N' AND R.NUMERO_DOCUMENTO = :NOTA_ENTRADA"),
                           QStringLiteral("   AND R.SERIE = :SERIE AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                           QStringLiteral("   AND E.ID_ENTIDADE = R.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :CODIGO_FORNECEDOR")});
        r->ParamByName(QStringLiteral("NOTA_ENTRADA"))->SetValue(g.f("NOTA_ENTRADA")->Value());
        r->ParamByName(QStringLiteral("SERIE"))->SetAsString(g.f("SERIE")->AsString());
        r->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(g.f("CODIGO_EMPRESA")->Value());
        r->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(g.f("CODIGO_FORNECEDOR")->Value());
        r->Open();
        // Without a reception there is no date to compare and the step ends quietly.
        if (!r->IsEmpty()) {
            const TDateTime dataRecepcao = r->FieldByName(QStringLiteral("DATA_RECEPCAO"))->AsDateTime();
            // The days are compared without the time, so a reception in the afternoon of the entry
            // day raises no question.
            if (lista::semHora(dataRecepcao) != lista::semHora(g.f("DATA_ENTRADA")->AsDateTime())) {
                const QString id = r->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->AsString();
                const QString data = r->FieldByName(QStringLiteral("DATA_RECEPCAO"))->AsString();
                // An issue date later than the reception cannot be cured by moving the entry date,
                // so it is refused outright. Issued on day 11 and received on day 10, the save
                // stops; issued on day 9, received on day 10 and entered on day 12, the user is
                // asked below.
                if (g.f("DATA_EMISSAO")->AsDateTime() > dataRecepcao)
                    nota_entrada_novo_registro_local::aviso(QStringLiteral("Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota "
                                         "está maior que a Data da Recepção Física das mercadorias! Recepção Física no. ") +
                          id + QStringLiteral(" feita na data: ") + data + QStringLiteral("! Verifique!"));
                // Declining does not keep the old date: it gives up the whole save, so the
                // difference cannot be stored from here.
                if (MessageDlg(QStringLiteral("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das "
                                              "mercadorias! Recepção Física no. ") +
                                   id + QStringLiteral(" feita na data: ") + data +
                                   QStringLiteral("! Deseja atualizar a Data Entrada da Nota? (S/N)"),
                               mtConfirmation, {mbYes, mbNo}) != mrYes)
                    Abort();
                // The reception's date goes in as it was read, time included. The next save finds
                // the same day and asks nothing.
                g.f("DATA_ENTRADA")->SetAsDateTime(dataRecepcao);
            }
        }
    }

    // 26. Municipalities of a transport document.
    const QString modelo = g.f("CODIGO_MODELO_DOCUMENTO")->AsString().trimmed();
    // The models are compared as text after trimming. The last condition leaves out a record that
    // was already closed, while a new one is checked whatever its situation.
    if (!g.detalhe.notaFechada &&
        (modelo == QLatin1String("57") || modelo == QLatin1String("63") || modelo == QLatin1String("67")) &&
        (g.novo || g.f("SITUACAO_NOTA")->AsString() != QLatin1String("F"))) {
        // Origin is tested before destination, so with both missing the user hears of the origin
        // first and of the destination on the next attempt.
        if (g.f("ORIGEM_FRETE")->IsNull())
            nota_entrada_novo_registro_local::erro(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. "
                                "Por favor, verifique!"));
        if (g.f("DESTINO_FRETE")->IsNull())
            nota_entrada_novo_registro_local::erro(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. "
                                "Por favor, verifique!"));
    }
}

// Works on the record that has just been written. It passes the category and company controls to
// habilitaDetalhe with false, and settles the occurrence linked to a closed invoice.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost(TDataSet* DataSet)
{
    // Applies as soon as the posted record has a category, so an invoice saved without one is left
    // as it was. The company below follows the same rule.
    if (F_Detalhe && !lista::campo(DataSet, "SEQUENCIAL_CATEGORIA_ENTRADA")->IsNull()) {
        lista::habilitaDetalhe(F_Detalhe->DBEdit28, false, true);
        lista::habilitaDetalhe(F_Detalhe->b_categoria, false, false);
    }
    if (F_Detalhe && !lista::campo(DataSet, "CODIGO_EMPRESA")->IsNull()) {
        lista::habilitaDetalhe(F_Detalhe->DBEdit5, false, true);
        lista::habilitaDetalhe(F_Detalhe->b_empresa, false, false);
    }
    // Three conditions together: the invoice is closed, the company does not print it, and it is
    // linked to an occurrence. A later post that meets them again repeats the update with the same
    // result.
    if (lista::campo(DataSet, "DESCRICAO_SITUACAO")->AsString() == QLatin1String("FECHADA") && lista::campo(DataSet, "IMPRIME_NOTA")->AsInteger() == 0 &&
        !lista::campo(DataSet, "ID_BOLETIM_OCORRENCIA_DEV")->IsNull()) {
        auto q = lista::consulta({QStringLiteral("UPDATE KORVEL_VEN.BOLETIM_OCORRENCIA_DEV SET SITUACAO = 'I'"),
                           QStringLiteral(" WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV")});
        q->ParamByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->SetValue(lista::campo(DataSet, "ID_BOLETIM_OCORRENCIA_DEV")->Value());
        q->ExecSQL();
    }
}

// Refuses the delete while purchase orders still point to this invoice by its key. The Abort
// inside erro happens before the row is removed, so the user can delete the orders first and then
// try again.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete(TDataSet* DataSet)
{
    auto q = lista::consulta({QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE"),
                       QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")});
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(lista::campo(DataSet, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    q->Open();
    if (q->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0)
        nota_entrada_novo_registro_local::erro(nota_entrada_novo_registro_local::txt::ExclusaoComOrdem);
}

} // namespace korvel::invoices
