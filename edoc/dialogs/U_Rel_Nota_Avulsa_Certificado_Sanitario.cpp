/*
 * Runs the dialog that prints a sanitary certificate or a transit guide for one outgoing invoice
 * on a dot-matrix printer. Showing it fills the fields from the company's parameters; either
 * button then opens the report query, sets the page size, opens the printer and calls the print
 * routine whose name is in the configuration. Routines live in a process-wide map and must be
 * registered under that name before the click. A routine receives the dialog itself, so the open
 * query, the printer, the totals and the first consignee and destination are shared state. The
 * footer methods read that state, so a routine has to fill it before calling them.
 */
#include "edoc/dialogs/U_Rel_Nota_Avulsa_Certificado_Sanitario.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/datetime.h"
#include "platform/core/settings.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QFont>
#include <QMap>

namespace korvel::edoc {

using namespace korvel::ui;
using dotmatrix::TRDprint;

// Set by executaRotina just before a routine runs and cleared by the destructor of the dialog it
// points to.
TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;

namespace {
namespace rel_nota_avulsa_certificado_sanitario_local {

// The map is a local static, built on first use, so a routine can be registered from another
// unit's static initialiser whatever the order in which units are initialised.
QMap<QString, TRotinaImpressaoCertificado>& rotinas()
{
    static QMap<QString, TRotinaImpressaoCertificado> r;
    return r;
}

// Column list shared by both report statements. It has no SELECT in front and no comma or line
// break at the end, because the constructor adds those. DECODE compares the smallest and largest
// value of a group: equal gives the value itself, different gives DIVERSOS, or for NOTAS a range
// such as "120 a 125". QUANTIDADE_TOTAL and PESO_TOTAL are subqueries over the whole invoice, so
// they repeat the same figure on each row, while QUANTIDADE and PESO belong to the row's own
// group.
const char* const kCampos =
    "       I.CODIGO_UNIDADE_MEDIDA VOLUME1,\n"
    "       PROD.ESPECIE_VOLUME VOLUME2,\n"
    "       NVL2(PROD.CODIGO_PRODUTO, PROD.ESPECIE_VOLUME, I.CODIGO_UNIDADE_MEDIDA) NATUREZA_VOLUME,\n"
    "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE,\n"
    "       E.CIDADE,\n"
    "       E.ENDERECO ENDERECO_ORIGEM,\n"
    "       E.RAZAO_SOCIAL REMETENTE,\n"
    "       E.RAZAO_SOCIAL EMBARCADOR,\n"
    "       E.ESTABELECIMENTO_ORIGEM,\n"
    "       E.SIF,\n"
    "       NVL(MAX(NS.MARCA), ' ') MARCA,\n"
    "       MIN(C.RAZAO_SOCIAL) CONSIGNATARIO_INI,\n"
    "       MAX(C.RAZAO_SOCIAL) CONSIGNATARIO_FIM,\n"
    "       DECODE(MIN(C.RAZAO_SOCIAL), MAX(C.RAZAO_SOCIAL), MIN(C.RAZAO_SOCIAL), 'DIVERSOS') CONSIGNATARIO,\n"
    "       MIN(C.CIDADE || ' - ' || C.UF) DESTINO_INI,\n"
    "       MAX(C.CIDADE || ' - ' || C.UF) DESTINO_FIM,\n"
    "       DECODE(MIN(C.CIDADE || ' - ' || C.UF), MAX(C.CIDADE || ' - ' || C.UF), MIN(C.CIDADE || ' - ' || C.UF), 'DIVERSOS') DESTINO,\n"
    "       MIN(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_INI,\n"
    "       MAX(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_FIM,\n"
    "       DECODE(MIN(C.ENDERECO || ' ' || C.NUMERO), MAX(C.ENDERECO || ' ' || C.NUMERO), MIN(C.ENDERECO || ' ' || C.NUMERO), 'DIVERSOS') ENDERECO_DESTINO,\n"
    "       MIN(NS.NOTA_SAIDA) NOTA_INI,\n"
    "       MAX(NS.NOTA_SAIDA) NOTA_FIM,\n"
    "       DECODE(MIN(NS.NOTA_SAIDA), MAX(NS.NOTA_SAIDA), TO_CHAR(MIN(NS.NOTA_SAIDA)), MIN(NS.NOTA_SAIDA) || ' a ' || MAX(NS.NOTA_SAIDA)) NOTAS,\n"
    "       SUM(I.QUANTIDADE) QUANTIDADE,\n"
    "       SUM(I.PESO) PESO,\n"
    "       (SELECT COUNT(DISTINCT NVL(P2.DESCRICAO_CERTIFICADO, I2.DESCRICAO) || '|' || I2.CODIGO_UNIDADE_MEDIDA || '|' || I2.CODIGO_PRODUTO)\n"
    "          FROM KORVEL_MAT.ITEM_NOTA_SERVICO I2, KORVEL_VEN.PRODUTO P2\n"
    "         WHERE P2.CODIGO_PRODUTO(+) = I2.CODIGO_PRODUTO AND I2.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) QUANTIDADE_TOTAL,\n"
    "       (SELECT SUM(I3.PESO) FROM KORVEL_MAT.ITEM_NOTA_SERVICO I3 WHERE I3.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) PESO_TOTAL,\n"
    "       PROD.CODIGO_PRODUTO PRODUTO,\n"
    "       NS.NOTA_SAIDA";
// The text stops inside the GROUP BY list so that the constructor can append another grouping
// column. Any plain column added to kCampos has to be grouped here too, or Oracle rejects the
// statement. The (+) keeps items that have no product record; NVL and NVL2 in the column lists
// then fall back to the item's own description and unit. An invoice whose SITUACAO is not 'I'
// gives no rows.
const char* const kOrigem =
    "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIN.CLIENTE C, KORVEL_FIS.EMPRESA E, KORVEL_MAT.ITEM_NOTA_SERVICO I, KORVEL_VEN.PRODUTO PROD\n"
    " WHERE C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE\n"
    "   AND E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
    "   AND I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND PROD.CODIGO_PRODUTO(+) = I.CODIGO_PRODUTO\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA\n"
    "   AND NS.SITUACAO = 'I'\n"
    " GROUP BY NS.SEQUENCIAL_NOTA_SAIDA, I.DESCRICAO, PROD.DESCRICAO_CERTIFICADO, I.CODIGO_UNIDADE_MEDIDA, PROD.ESPECIE_VOLUME,\n"
    "          PROD.CODIGO_PRODUTO, E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL, E.ESTABELECIMENTO_ORIGEM, E.SIF, NS.NOTA_SAIDA";

// Puts a label at y and its edit 17 pixels lower with the same width, so y 104 gives an edit at
// 121. The label's object name is "lbl_" plus the edit's name, which the constructor relies on to
// find the SIF label. Only the edit is returned.
TEdit* campo(QWidget* pai, const char* nome, const QString& rotulo, int x, int y, int largura, bool maiusculas = false)
{
    auto* l = new TLabel(pai);
    l->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(nome));
    l->SetCaption(rotulo);
    l->SetBounds(x, y, largura, 16);
    auto* e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 17, largura, 22);
    if (maiusculas)
        e->SetCharCase(ecUpperCase);
    return e;
}

} // namespace rel_nota_avulsa_certificado_sanitario_local
} // namespace

// A second registration under the same name replaces the first, since insert overwrites the stored
// value.
void RegistraRotinaImpressaoCertificado(const QString& nome, TRotinaImpressaoCertificado rotina)
{
    if (rotina)
        rel_nota_avulsa_certificado_sanitario_local::rotinas().insert(nome.trimmed(), std::move(rotina));
    else
        rel_nota_avulsa_certificado_sanitario_local::rotinas().remove(nome.trimmed());
}

// An unknown name yields an empty function, which the caller must test before calling. The result
// is a copy, so a routine already fetched stays callable even if its name is removed or registered
// again while it runs.
TRotinaImpressaoCertificado BuscaRotinaImpressaoCertificado(const QString& nome)
{
    return rel_nota_avulsa_certificado_sanitario_local::rotinas().value(nome.trimmed());
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(QWidget* owner) : TF_Print_Form(owner)
{
    setObjectName(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"));
    SetCaption(QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    SetClientSize(560, 420);

    rgTipoDocumento = new TRadioGroup(this);
    rgTipoDocumento->setObjectName(QStringLiteral("rgTipoDocumento"));
    rgTipoDocumento->SetCaption(QStringLiteral("Tipo Documento"));
    // The order of the items matters: B_VisualizaClick takes index 0 as the guide and any higher
    // index as the certificate.
    rgTipoDocumento->SetItems({QStringLiteral("Guia Trânsito"), QStringLiteral("Certificado Sanitário")});
    rgTipoDocumento->SetColumns(2);
    rgTipoDocumento->SetBounds(10, 52, 540, 46);

    edSerie = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edSerie", QStringLiteral("Série"), 10, 104, 60);
    edGrau1 = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edGrau1", QStringLiteral("Graus"), 80, 104, 60);
    // Built by hand because it has no label of its own. Its top of 121 matches the edits that
    // campo places for y 104, and its left of 144 leaves 4 pixels after edGrau1, which ends at
    // 140.
    edGrau2 = new TEdit(this);
    edGrau2->setObjectName(QStringLiteral("edGrau2"));
    edGrau2->SetBounds(144, 121, 80, 22);
    edVias = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edVias", QStringLiteral("Vias"), 234, 104, 50);
    auto* lblHora = new TLabel(this);
    lblHora->setObjectName(QStringLiteral("lbl_AdrockDateTimeEdit3"));
    lblHora->SetCaption(QStringLiteral("Hora Lacre"));
    lblHora->SetBounds(294, 104, 70, 16);
    AdrockDateTimeEdit3 = new TMaskEdit(this);
    AdrockDateTimeEdit3->setObjectName(QStringLiteral("AdrockDateTimeEdit3"));
    // The first hour digit is optional and the others are required. The 1 in the second part keeps
    // the colon in the text, so the footers can print the value as it stands, for example 07:30.
    AdrockDateTimeEdit3->SetEditMask(QStringLiteral("!90:00;1;_"));
    AdrockDateTimeEdit3->SetBounds(294, 121, 70, 22);
    AdrockDateTimeEdit3->SetText(QStringLiteral("00:00"));
    edNumeroLacre = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edNumeroLacre", QStringLiteral("Número Lacre"), 374, 104, 176);
    edtEstabelecimentoOrigem = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edtEstabelecimentoOrigem", QStringLiteral("Estabelecimento de Origem"), 10, 150, 540, true);
    edMeioTransporte = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edMeioTransporte", QStringLiteral("Meio Transporte"), 10, 196, 330, true);
    edPlaca = rel_nota_avulsa_certificado_sanitario_local::campo(this, "edPlaca", QStringLiteral("Placa"), 350, 196, 100, true);
    EdtSif = rel_nota_avulsa_certificado_sanitario_local::campo(this, "EdtSif", QStringLiteral("SIF"), 460, 196, 90);
    // Looks up the label that campo has just created, so this must follow the EdtSif call and come
    // before the rename below. FormShow needs the pointer to hide the label together with its
    // edit.
    LblSIF = findChild<TLabel*>(QStringLiteral("lbl_EdtSif"));
    LblSIF->setObjectName(QStringLiteral("LblSIF"));
    auto* lblObs = new TLabel(this);
    lblObs->setObjectName(QStringLiteral("lbl_Memo1"));
    lblObs->SetCaption(QStringLiteral("Observações"));
    lblObs->SetBounds(10, 242, 200, 16);
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetBounds(10, 259, 540, 150);
    QFont fixa(QStringLiteral("Courier New"));
    // The hint makes Qt choose another fixed-width family where Courier New is not installed, so
    // text typed in columns stays aligned.
    fixa.setStyleHint(QFont::Monospace);
    Memo1->setFont(fixa);

    // Text printer on the parallel port, Epson codes, no accents, 44 lines of 142 columns.
    RDprint1 = new TRDprint(this);
    RDprint1->setObjectName(QStringLiteral("RDprint1"));
    RDprint1->PortaComunicacao = QStringLiteral("LPT1");
    RDprint1->Impressora = dotmatrix::Epson;
    RDprint1->Acentuacao = dotmatrix::SemAcento;
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteColunas = 142;
    RDprint1->TamanhoQteLPP = dotmatrix::Seis;
    RDprint1->FonteTamanhoPadrao = dotmatrix::S17cpp;
    RDprint1->Copias = 1;

    // Each query made here is owned by the dialog and bound to the same database alias; only the
    // statement text differs.
    auto consulta = [this](const char* nome) {
        auto* q = new TQuery(this);
        q->setObjectName(QString::fromLatin1(nome));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        return q;
    };
    // DATA_EMISSAO is added twice, once to the columns and once to the end of the grouping list,
    // because Oracle demands both. ORDER BY 1 sorts by DESCRICAO, the first column, so a column
    // put in front of it would change the sort.
    sqlRelatorio_ = QStringLiteral("SELECT NVL(PROD.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO,\n") + QString::fromLatin1(rel_nota_avulsa_certificado_sanitario_local::kCampos)
                    + QStringLiteral(",\n       NS.DATA_EMISSAO\n") + QString::fromLatin1(rel_nota_avulsa_certificado_sanitario_local::kOrigem)
                    + QStringLiteral(", NS.DATA_EMISSAO\n ORDER BY 1");
    // This variant puts CODIGO_PRODUTO_SIF first, which moves DESCRICAO to second place and is why
    // it sorts by 2. It has no DATA_EMISSAO, so a routine or footer that reads the invoice date
    // cannot work with it.
    sqlRelatorioTusquel_ = QStringLiteral("SELECT PROD.CODIGO_PRODUTO || '/' || E.SIF CODIGO_PRODUTO_SIF,\n"
                                          "       NVL(PROD.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO,\n")
                           + QString::fromLatin1(rel_nota_avulsa_certificado_sanitario_local::kCampos) + QLatin1Char('\n') + QString::fromLatin1(rel_nota_avulsa_certificado_sanitario_local::kOrigem) + QStringLiteral("\n ORDER BY 2");
    Q_Relatorio = consulta("Q_Relatorio");
    Q_Relatorio->SQL().SetText(sqlRelatorio_);
    Q_Verifica_Imprime_Dados = consulta("Q_Verifica_Imprime_Dados");
    Q_Verifica_Imprime_Dados->SQL().SetText(QStringLiteral("SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO\n"
                                                           "  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_Parametro_Impressao = consulta("Q_Parametro_Impressao");
    Q_Parametro_Impressao->SQL().SetText(QStringLiteral("SELECT NVL(SERIE_CERTIFICADO, '1') SERIE_CERTIFICADO, NVL(GRAUS_CERTIFICADO, 0) GRAUS_CERTIFICADO,\n"
                                                        "       NVL(VIAS_CERTIFICADO, 3) VIAS_CERTIFICADO, NVL(INFORMAR_NUMERO_SIF, 0) INFORMAR_NUMERO_SIF\n"
                                                        "  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    // Print and preview both run the same handler; the sender tells them apart.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

// The global is cleared only when it still points to this dialog, so destroying one instance does
// not wipe the pointer to another.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao()
{
    if (F_Rel_Nota_Avulsa_Certificado_Inspecao == this)
        F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;
}

// Runs on each show and overwrites what was typed in the series, degrees, copies and SIF fields.
// vCodigoEmpresa must be set beforehand, as both queries are keyed by it. Q_Verifica_Imprime_Dados
// is left open on purpose, because imprimeDadosEmpresa reads it during printing;
// Q_Parametro_Impressao is needed only here and is closed at the end.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(QObject* Sender)
{
    TF_Print_Form::FormShow(Sender);
    Q_Verifica_Imprime_Dados->Close();
    Q_Verifica_Imprime_Dados->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(vCodigoEmpresa);
    Q_Verifica_Imprime_Dados->Open();
    Q_Parametro_Impressao->Close();
    Q_Parametro_Impressao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(vCodigoEmpresa);
    Q_Parametro_Impressao->Open();
    // Two cases need defaults. A company without a parameter row gets "1", "0" and "3" from here,
    // while a row with null columns gets the same values from the NVL calls in the statement, so
    // the two sets must be kept equal.
    const bool temParametros = !Q_Parametro_Impressao->IsEmpty();
    edSerie->SetText(temParametros ? Q_Parametro_Impressao->FieldByName(QStringLiteral("SERIE_CERTIFICADO"))->AsString() : QStringLiteral("1"));
    edGrau1->SetText(temParametros ? Q_Parametro_Impressao->FieldByName(QStringLiteral("GRAUS_CERTIFICADO"))->AsString() : QStringLiteral("0"));
    edGrau2->SetText(QStringLiteral("GRAUS"));
    edVias->SetText(temParametros ? Q_Parametro_Impressao->FieldByName(QStringLiteral("VIAS_CERTIFICADO"))->AsString() : QStringLiteral("3"));
    const bool informaSif = temParametros && Q_Parametro_Impressao->FieldByName(QStringLiteral("INFORMAR_NUMERO_SIF"))->AsInteger() == 1;
    // The field is emptied even when it stays hidden, because origemSif prints its text without
    // looking at whether it is visible.
    EdtSif->SetText(QString());
    EdtSif->SetVisible(informaSif);
    LblSIF->SetVisible(informaSif);
    if (informaSif) {
        Variant sif, empresa;
        // The SIF number is looked up for the company that RetornaEmpresaAtual gives back, not for
        // vCodigoEmpresa. A null number becomes an empty field.
        U_Rotinas_BD::RetornaEmpresaAtual(empresa);
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("SIF"), QStringLiteral("CODIGO_EMPRESA"), sif,
                                      empresa, QString());
        EdtSif->SetText(sif.IsNull() ? QString() : VarToStr(sif));
    }
    Q_Parametro_Impressao->Close();
}

// Chooses the page size by the routine's configured name, which must match the listed spelling
// exactly, capitals included. A name not listed gets 44 lines. For some guides it also queries the
// database and may abort, so it has to run before the printer is opened.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::configuraImpressora(bool guia, const QString& rotina)
{
    struct Formato {
        int linhas, colunas, lpi, cpi;  // 0 keeps the component's value
    };
    // Applies the non-zero members only. Line pitch 8 selects Oito and any other value Seis;
    // character pitch 20 selects S20cpp and any other value S17cpp. So {57, 155, 8, 20} means 57
    // lines of 155 columns with Oito and S20cpp, while {51, 136, 0, 0} leaves both pitches as they
    // are. A new pitch needs a new case here, or it silently falls into the second choice.
    auto aplica = [this](const Formato& f) {
        if (f.linhas)
            RDprint1->TamanhoQteLinhas = f.linhas;
        if (f.colunas)
            RDprint1->TamanhoQteColunas = f.colunas;
        if (f.lpi)
            RDprint1->TamanhoQteLPP = f.lpi == 8 ? dotmatrix::Oito : dotmatrix::Seis;
        if (f.cpi)
            RDprint1->FonteTamanhoPadrao = f.cpi == 20 ? dotmatrix::S20cpp : dotmatrix::S17cpp;
    };
    auto e = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            if (rotina == QLatin1String(n))
                return true;
        return false;
    };
    if (guia) {
        RDprint1->TamanhoQteLinhas = 44;
        RDprint1->TamanhoQteColunas = 136;
        // The product class is fetched for guide names with these endings and kept in
        // layout_comestivel, where the print routine can read it too. Only the dobresk guide
        // changes its page by it: class 1 gets 63 lines of 140 columns, other classes 44 of 136.
        if (rotina.endsWith(QLatin1String("dobresk")) || rotina.endsWith(QLatin1String("jastrelo")))
            layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        if (e({"ex_impressao_guia_transito_brestova_para"}))
            aplica({51, 136, 0, 0});
        else if (e({"ex_impressao_guia_transito_sondrel", "ex_ImpressaoGuiaTransitoSondrelSortavi", "ex_impressao_guia_transito_sondrel_farnelo"}))
            aplica({57, 155, 8, 20});
        else if (e({"ex_impressao_guia_transito_sortavi"}))
            aplica({44, 136, 6, 20});
        else if (e({"ex_impressao_guia_transito_marvesca"}))
            aplica({64, 160, 8, 17});
        else if (e({"ex_impressao_guia_transito_lindorpe"}))
            aplica({51, 136, 6, 17});
        else if (e({"ex_ImpressaoGuiaTransitoQuessano"}))
            aplica({48, 133, 6, 17});
        else if (e({"ex_impressao_guia_transito_tibraldo"}))
            aplica({64, 133, 8, 17});
        else if (e({"ex_impressao_guia_transito_tusquel_cadrelo"}))
            aplica({48, 136, 0, 0});
        else if (e({"ex_impressao_guia_transito_dobresk"}))
            aplica(layout_comestivel == 1 ? Formato{63, 140, 8, 17} : Formato{44, 136, 6, 17});
        else if (e({"ex_impressao_guia_transito_jastrelo"}))
            aplica({44, 136, 6, 17});
        else
            aplica({44, 136, 0, 0});
        return;
    }
    // Unlike the guide branch, nothing is preset here, so a zero keeps whatever the printer
    // component holds at this point. {51, 0, 0, 0} changes the number of lines and leaves columns
    // and pitches alone.
    if (e({"ex_impressao_certificado_sanitario_nervulo", "ex_impressao_certificado_sanitario_brestova_para"}))
        aplica({51, 0, 0, 0});
    else if (e({"ex_impressao_certificado_sanitario_sondrel", "ex_impressao_certificado_sanitario_palvena",
                "ex_impressao_certificado_sanitario_sondrel_farnelo", "ex_ImpressaoCertificadoSanitarioSondrelSortavi",
                "ex_impressao_certificado_sanitario_sondrel_varelda"}))
        aplica({57, 155, 8, 20});
    else if (e({"ex_impressao_certificado_sanitario_marvesca"}))
        aplica({64, 160, 8, 17});
    else if (e({"ex_ImpressaoCertificadoSanitarioQuessano"}))
        aplica({48, 133, 6, 17});
    else if (e({"ex_impressao_certificado_sanitario_tibraldo"}))
        aplica({64, 133, 8, 17});
    else if (e({"ex_impressao_certificado_sanitario_dobresk"}))
        aplica({44, 136, 6, 17});
    else if (e({"ex_impressao_certificado_sanitario_jastrelo"}))
        aplica({48, 136, 6, 17});
    else
        aplica({44, 0, 0, 0});
}

// Handles both buttons. Order matters: checks and queries that can stop the job come first, then
// the page setup, then the opening of the printer, and the routine runs last. Without a chosen
// document type it only shows a message.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(QObject* Sender)
{
    if (rgTipoDocumento->ItemIndex() < 0) {
        MessageDlg(QStringLiteral("Informe o tipo de Documento para imprimir!"), mtInformation, {mbOK});
        return;
    }
    const bool guia = rgTipoDocumento->ItemIndex() == 0;
    Variant valor;
    U_Rotinas_BD::BuscaConfiguracao(guia ? QStringLiteral("imprime_guia_transito") : QStringLiteral("imprime_certificado_inspecao"), valor);
    const QString rotina = VarToStr(valor).trimmed();
    // The statement is chosen by the guide setting whichever document is being printed. Where that
    // setting names the sortavi guide, certificate routines also receive the rows with
    // CODIGO_PRODUTO_SIF and without DATA_EMISSAO.
    Variant guiaConfigurada;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("imprime_guia_transito"), guiaConfigurada);
    Q_Relatorio->Close();
    Q_Relatorio->SQL().SetText(VarToStr(guiaConfigurada).trimmed() == QLatin1String("ex_impressao_guia_transito_sortavi") ? sqlRelatorioTusquel_
                                                                                                                        : sqlRelatorio_);
    // This query is keyed by the invoice's sequential, whereas
    // VerificaProdutoComestivelNaoComestivel searches by the invoice number, so the caller has to
    // set both fields.
    Q_Relatorio->ParamByName(QStringLiteral("NOTA_SAIDA"))->SetAsFloat(vSequencialNotaSaida);
    Q_Relatorio->Open();
    if (Q_Relatorio->IsEmpty()) {
        MessageDlg(QStringLiteral("Não há produtos para imprimir!"), mtError, {mbOK});
        // Leaves the handler here, before the printer is touched. When there are rows, the query
        // stays open for the routine to walk through.
        Abort();
    }
    RDprint1->OpcoesPreview.Preview = Sender == B_Visualiza;
    // Both flags are cleared for each job, so that the first VerificaDiversos call of this
    // printing decides afresh instead of reusing the last invoice's answer.
    ChecouDiversos = false;
    ImprimeDiversos = false;
    configuraImpressora(guia, rotina);
    RDprint1->Abrir();
    // Closes the printer on each way out of the handler, including a routine that throws or a name
    // that finds no routine. Aberto is checked because a routine may have closed the printer
    // itself. The guard is created after Abrir, so a failed opening does not lead to a close.
    struct Fecha {
        TRDprint* p;
        ~Fecha()
        {
            if (p->Aberto())
                p->Fechar();
        }
    } fecha{RDprint1};
    if (guia)
        ExecutaImpressaoGuiaTransito();
    else
        ExecutaImpressaoCertificado();
}

// Reads the setting, looks the name up in the map and runs the routine on this dialog. The printer
// is already open at this point; on a missing routine the method shows the message and returns,
// and the guard in B_VisualizaClick closes the printer.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::executaRotina(const char* configuracao, const QString& falha)
{
    Variant valor;
    U_Rotinas_BD::BuscaConfiguracao(QString::fromLatin1(configuracao), valor);
    const QString nome = VarToStr(valor).trimmed();
    const TRotinaImpressaoCertificado rotina = BuscaRotinaImpressaoCertificado(nome);
    if (!rotina) {
        // The clerk learns which setting to look at: the name is missing or names no routine here.
        const QString motivo = nome.isEmpty()
                                   ? QStringLiteral("Nenhuma rotina de impressão configurada em %1.").arg(QString::fromLatin1(configuracao))
                                   : QStringLiteral("A rotina de impressão \"%1\" (%2) não existe neste módulo.").arg(nome, QString::fromLatin1(configuracao));
        MessageDlg(falha + QLatin1Char('\r') + motivo, mtError, {mbOK});
        return;
    }
    // The routine takes the pointer by reference and is given the global variable itself, so it
    // must point to this dialog first. Code that reads the global during the printing then sees
    // the same dialog.
    F_Rel_Nota_Avulsa_Certificado_Inspecao = this;
    rotina(F_Rel_Nota_Avulsa_Certificado_Inspecao);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoCertificado()
{
    executaRotina("imprime_certificado_inspecao", QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"));
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoGuiaTransito()
{
    executaRotina("imprime_guia_transito", QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!"));
}

// Compares the current row with Consignatario_Ini and Destino_Ini, which the routine must have
// filled before. Only the first call of a job decides; later calls just refresh the two _Fim
// values. Both consignee and destination must differ: another consignee in the same city leaves
// ImprimeDiversos false.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos()
{
    Consignatario_Fim = Q_Relatorio->FieldByName(QStringLiteral("CONSIGNATARIO"))->AsString();
    Destino_Fim = Q_Relatorio->FieldByName(QStringLiteral("DESTINO"))->AsString();
    if (!ChecouDiversos) {
        ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
        ChecouDiversos = true;
    }
}

// Swaps each line break character for one space, so the text stays on one printed line and keeps
// its length. A CR LF pair therefore becomes two spaces.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& Line)
{
    QString r = Line;
    r.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

// Returns the COMESTIVEL value of the invoice's products, with null read as 0. The join to PRODUTO
// is an inner one, so items without a product record do not count, and an invoice made up only of
// such items ends in the message and the abort even though the report query has rows. The query
// has no owner and is destroyed on return.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel()
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL\n"
                                   "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_MAT.ITEM_NOTA_SERVICO I, KORVEL_VEN.PRODUTO PROD\n"
                                   " WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
                                   "   AND PROD.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
                                   "   AND NS.NOTA_SAIDA = :NOTA_SAIDA"));
    q.ParamByName(QStringLiteral("NOTA_SAIDA"))->SetAsFloat(vNotaSaida);
    q.Open();
    if (q.IsEmpty()) {
        MessageDlg(QStringLiteral("Não há produtos para imprimir!"), mtError, {mbOK});
        Abort();
    }
    return q.FieldByName(QStringLiteral("COMESTIVEL"))->AsInteger();
}

// Answers false until FormShow has opened the query, and also when the company has no parameter
// row, so the company data is printed only on an explicit 1.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeDadosEmpresa() const
{
    return Q_Verifica_Imprime_Dados->Active() && !Q_Verifica_Imprime_Dados->IsEmpty()
           && Q_Verifica_Imprime_Dados->FieldByName(QStringLiteral("IMPRIME_DADOS_CERTIFICADO"))->AsInteger() == 1;
}

// Reads the current row, so Q_Relatorio must be open. With the origin "UNIDADE 1" and SIF 123 the
// result is "UNIDADE 1- S.I.F 123".
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::origemSif() const
{
    return Q_Relatorio->FieldByName(QStringLiteral("ESTABELECIMENTO_ORIGEM"))->AsString() + QStringLiteral("- S.I.F ") + EdtSif->Text();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario()
{
    imprimeTotaisBase(0, false, false);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTusquel()
{
    imprimeTotaisBase(0, true, false);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTusquelCadrelo()
{
    imprimeTotaisBase(1, true, true);
}

// Prints from the current report row, the dialog's fields and the totals, so the routine must have
// summed Total_Peso and Total_Quantidade and set Col and Consignatario_Ini first.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeTotaisBase(int deslocamento, bool tusquel, bool anoCurto)
{
    using dotmatrix::TFonte;
    Variant calculo;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("calculo_faturamento"), calculo);
    // This flag picks one of two column sets for the whole block. The invoice number, for example,
    // starts at column 24 under METODO_C and at 32 otherwise.
    const bool m = VarToStr(calculo).trimmed() == QLatin1String("METODO_C");
    const bool dados = imprimeDadosEmpresa();
    const QString inspecao = InstallationSetting(QStringLiteral("CERTIFICADO_TEXTO_INSPECAO"));
    const TFonte condensada{dotmatrix::comp17};
    auto imp = [&](int linha, int coluna, const QString& texto) {
        RDprint1->ImpF(linha + deslocamento, Col + coluna, texto, condensada);
    };
    auto campo = [this](const char* nome) { return Q_Relatorio->FieldByName(QString::fromLatin1(nome))->AsString(); };

    imp(23, m ? 24 : 32, campo("NOTAS"));
    imp(23, m ? 44 : 60, edSerie->Text());
    imp(23, m ? 66 : 76, U_Utilitarios_Texto::PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",0.000"), Total_Peso), 15));
    imp(23, m ? 87 : 97, U_Utilitarios_Texto::PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",0.00"), Total_Quantidade), 10));
    imp(23, m ? 103 : 113, edGrau1->Text() + QLatin1Char(' ') + edGrau2->Text());
    if (m) {
        imp(26, 31, campo("PONTO_EMBARQUE"));
        imp(26, 95, campo("REMETENTE"));
        imp(28, 97, campo("EMBARCADOR"));
    }
    if (dados) {
        imp(26, 37, vCidadeEmpresa);
        imp(26, 103, vNomeEmpresa);
    }
    imp(27, m ? 25 : 33, QStringLiteral("TUSQUEL"));
    if (ImprimeDiversos)
        imp(27, m ? 89 : 103, QStringLiteral("DIVERSOS"));
    else if (m)
        imp(27, 99, Consignatario_Ini);
    else
        imp(26, 95, Consignatario_Ini);
    if (dados) {
        imp(28, 47, inspecao);
        imp(28, 103, vNomeEmpresa);
        imp(29, 39, QStringLiteral("Rodoviário - ") + edMeioTransporte->Text());
    } else {
        imp(29, m ? 28 : 35, edMeioTransporte->Text());
    }
    if (tusquel && m)
        imp(28, 25, origemSif());
    if (ImprimeDiversos)
        imp(29, 96, QStringLiteral("DIVERSOS"));
    else
        imp(29, m ? 92 : 96, campo("DESTINO"));
    imp(30, m ? 38 : 47, AdrockDateTimeEdit3->Text());
    imp(30, m ? 89 : 100, edNumeroLacre->Text());
    // Pads the number of copies to two digits, so 3 prints as 03. Empty or non-numeric text
    // converts to 0 and prints as 00.
    imp(31, m ? 79 : 87, QStringLiteral("%1").arg(edVias->Text().trimmed().toInt(), 2, 10, QLatin1Char('0')));
    int ano = 0, mes = 0, dia = 0;
    // The date comes from the database server, so a wrong clock on the workstation does not reach
    // the form.
    DecodeDate(U_Rotinas_BD::RetornaDataServidor(), ano, mes, dia);
    if (tusquel && m)
        RDprint1->Imp(34, Col + 60, U_Utilitarios_Texto::PreencheEspacosEsquerda(campo("CIDADE"), 24) + QLatin1Char(','));
    RDprint1->Imp(34, Col + (m ? 87 : 94), QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')));
    RDprint1->Imp(34, Col + (m ? 97 : 106), U_Utilitarios_Texto::RetornaNomeMes(mes));
    // The two-digit year is padded as well, so 2005 gives 05 and not 5.
    RDprint1->Imp(34, Col + (m ? 122 : 135),
                  anoCurto && m ? QStringLiteral("%1").arg(ano % 100, 2, 10, QLatin1Char('0')) : QString::number(ano));
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioMarvesca()
{
    using dotmatrix::TFonte;
    const bool dados = imprimeDadosEmpresa();
    const TFonte condensada{dotmatrix::comp17};
    auto imp = [&](int linha, int coluna, const QString& texto) { RDprint1->ImpF(linha, Col + coluna, texto, condensada); };
    auto campo = [this](const char* nome) { return Q_Relatorio->FieldByName(QString::fromLatin1(nome))->AsString(); };
    imp(38, 20, campo("NOTAS"));
    imp(38, 60, edSerie->Text());
    imp(40, 20, edGrau1->Text() + QLatin1Char(' ') + edGrau2->Text());
    imp(42, 20, campo("PONTO_EMBARQUE"));
    imp(42, 90, campo("REMETENTE"));
    imp(44, 20, ImprimeDiversos ? QStringLiteral("DIVERSOS") : Consignatario_Ini);
    if (dados) {
        imp(45, 20, InstallationSetting(QStringLiteral("CERTIFICADO_TEXTO_INSPECAO")));
        imp(45, 90, vNomeEmpresa);
    } else {
        imp(45, 20, origemSif());
    }
    imp(46, 20, ImprimeDiversos ? QStringLiteral("DIVERSOS") : campo("DESTINO"));
    imp(47, 20, (dados ? QStringLiteral("Rodoviário - ") : QString()) + edMeioTransporte->Text());
    imp(48, 20, AdrockDateTimeEdit3->Text());
    imp(48, 60, edNumeroLacre->Text());
    imp(48, 100, QStringLiteral("%1").arg(edVias->Text().trimmed().toInt(), 2, 10, QLatin1Char('0')));
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(U_Rotinas_BD::RetornaDataServidor(), ano, mes, dia);
    RDprint1->Imp(51, Col + 60, U_Utilitarios_Texto::PreencheEspacosEsquerda(campo("CIDADE"), 24) + QLatin1Char(','));
    RDprint1->Imp(51, Col + 87, QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')));
    RDprint1->Imp(51, Col + 97, U_Utilitarios_Texto::RetornaNomeMes(mes));
    RDprint1->Imp(51, Col + 122, QString::number(ano));
}

// Guide and certificate share one footer, and configuraImpressora gives both marvesca names the
// same page of 64 lines by 160 columns. A change to the certificate's positions moves the guide's
// as well.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoMarvesca()
{
    ImprimeTotaisCertificadoSanitarioMarvesca();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLindorpe()
{
    using dotmatrix::TFonte;
    const TFonte condensada{dotmatrix::comp17};
    auto imp = [&](int linha, int coluna, const QString& texto) { RDprint1->ImpF(linha, Col + coluna, texto, condensada); };
    auto campo = [this](const char* nome) { return Q_Relatorio->FieldByName(QString::fromLatin1(nome))->AsString(); };
    imp(24, 25, campo("NOTAS"));
    imp(24, 60, edSerie->Text());
    imp(24, 76, U_Utilitarios_Texto::PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",0.000"), Total_Peso), 15));
    imp(24, 97, U_Utilitarios_Texto::PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",0.00"), Total_Quantidade), 10));
    imp(24, 113, edGrau1->Text() + QLatin1Char(' ') + edGrau2->Text());
    imp(26, 30, QStringLiteral("LINDORPE - S.I.F.: ") + InstallationSetting(QStringLiteral("CERTIFICADO_TEXTO_INSPECAO")));
    // A typed origin takes precedence. A field that is empty or holds only spaces falls back to
    // the report's origin with the SIF number.
    imp(27, 30, edtEstabelecimentoOrigem->Text().trimmed().isEmpty() ? origemSif() : edtEstabelecimentoOrigem->Text());
    imp(28, 30, ImprimeDiversos ? QStringLiteral("DIVERSOS") : Consignatario_Ini);
    imp(29, 30, ImprimeDiversos ? QStringLiteral("DIVERSOS") : campo("DESTINO"));
    imp(30, 30, (imprimeDadosEmpresa() ? QStringLiteral("Rodoviário - ") : QString()) + edMeioTransporte->Text());
    imp(31, 30, AdrockDateTimeEdit3->Text());
    imp(31, 90, edNumeroLacre->Text());
    imp(32, 30, QStringLiteral("%1").arg(edVias->Text().trimmed().toInt(), 2, 10, QLatin1Char('0')));
    // This form carries the invoice's own date.
    int ano = 0, mes = 0, dia = 0;
    // DATA_EMISSAO exists only in sqlRelatorio_, so this footer depends on B_VisualizaClick having
    // chosen that statement.
    DecodeDate(Q_Relatorio->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime(), ano, mes, dia);
    RDprint1->Imp(35, Col + 94, QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')));
    RDprint1->Imp(35, Col + 106, U_Utilitarios_Texto::RetornaNomeMes(mes));
    RDprint1->Imp(35, Col + 135, QString::number(ano));
}

} // namespace korvel::edoc
