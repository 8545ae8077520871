// The export of stored supplier XMLs into the company's export folder: "<base>/<company tax
// number digits>/<yyyy-mm of the entry>/NF<key>.xml". A file already there is kept and reported.
#include "xml_import/U_Nota_Entrada_ExportarXml.h"

#include "framework/forms/screen_helpers.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/files.h"
#include "platform/core/datetime.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;

namespace {

TQuery* consultaExportacao(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(linhas.join(QLatin1Char('\n')));
    return q;
}

TLabel* legendaExportacao(QWidget* pai, const char* nome, const QString& texto, const QColor& cor, int x)
{
    auto* l = new TLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(texto);
    l->move(x, 38);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    l->adjustSize();
    return l;
}

TSpeedButton* botaoExportacao(QWidget* pai, const char* nome, const QString& texto, int x)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, 6, 120, 26);
    return b;
}

} // namespace

TF_Nota_Entrada_ExportarXml::TF_Nota_Entrada_ExportarXml(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_ExportarXml"));
    SetCaption(QStringLiteral("Exportar XML"));
    SetClientSize(1180, 600);
    B_Novo->SetVisible(false);
    // The base names its buttons when the form is created: the export's own names come after.
    auto criacaoBase = OnCreate;
    OnCreate = [this, criacaoBase](QObject* s) {
        if (criacaoBase)
            criacaoBase(s);
        B_Grava->SetCaption(QStringLiteral("&Exportar"));
        B_Grava->SetHint(QStringLiteral("Exportar XML para o caminho configurado nos Parâmetros Fiscais"));
    };

    criaConsultas();
    montaFiltros();
    montaRodape();
    montaGrade();
    AlignControls();

    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    b_SelecionarTodos->OnClick = [this](QObject*) { marca(1); };
    b_DesmarcarTodos->OnClick = [this](QObject*) { marca(0); };
    b_InverterSelecao->OnClick = [this](QObject*) { marca(-1); };
    DataInicialEd->OnChange = [this](QObject*) { if (Q_Empresa->Active()) AtualizaDados(); };
    DataFinalEd->OnChange = [this](QObject*) { if (Q_Empresa->Active()) AtualizaDados(); };
    Combo_Empresa->OnChange = [this](QObject* s) { Combo_EmpresaCloseUp(s); };
    Q_Empresa->AfterScroll = [this](TDataSet* d) { lbCaminho->SetCaption(d->FieldByName(QStringLiteral("CAMINHO_BASE"))->AsString()); lbCaminho->adjustSize(); };
    view_NotasEntrada->OnGetContentStyle = [this](TcxGridTableView*, int r, TcxGridColumn*, TcxCellStyle& s) { view_NotasEntradaCustomDrawCell(r, s); };
    auto exibicaoBase = OnShow;
    OnShow = [this, exibicaoBase](QObject* s) {
        if (exibicaoBase)
            exibicaoBase(s);
        FormShow(s);
    };
}

// The companies and the period's entry invoices with their stored XML.
void TF_Nota_Entrada_ExportarXml::criaConsultas()
{
    Q_Empresa = consultaExportacao(this, "Q_Empresa", {
        QStringLiteral("SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,"),
        QStringLiteral("       P.CAMINHO_BASE, E.CGC"),
        QStringLiteral("  FROM KORVEL_FIS.EMPRESA E, KORVEL_FIS.PARAMETRO_LIVROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA(+) = E.CODIGO_EMPRESA"),
        QStringLiteral("   AND KORVEL.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0, '<Todas>', NULL, NULL FROM DUAL"),
        QStringLiteral(" ORDER BY 2"),
    });
    DS_Empresa = new TDataSource(this);
    DS_Empresa->SetDataSet(Q_Empresa);
    Q_Nota_Entrada = consultaExportacao(this, "Q_Nota_Entrada", {
        QStringLiteral("SELECT 0 \"CHECK\", N.*, NVL(MN.CODIGO_MODELO_DOCUMENTO, MC.CODIGO_MODELO_DOCUMENTO) MODELO,"),
        QStringLiteral("       DECODE(NF.EMITENTE, 0, KORVEL_NFE.DESCRICAO_SITUACAO(NF.SITUACAO, 'NF'),"),
        QStringLiteral("              KORVEL_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NE')) DESCRICAO_SITUACAO,"),
        QStringLiteral("       KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO) DESCRICAO_MODO,"),
        QStringLiteral("       C.DESCRICAO CATEGORIA, NVL(F.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) REMETENTE,"),
        QStringLiteral("       NVL(F.RAZAO_SOCIAL, CL.RAZAO_SOCIAL) RAZAO_SOCIAL,"),
        QStringLiteral("       DECODE(N.IMPORTADA, 1, 'Sim', 'Não') DESCRICAO_IMPORTADA,"),
        QStringLiteral("       (SELECT DECODE(H.EVENTO, '1', 'Sim/Confirmado', 'CO', 'Sim/Confirmado', 'Sim') FROM KORVEL_NFE.HISTORICO_MANIFESTO H"),
        QStringLiteral("         WHERE H.ID_HISTORICO_MANIFESTO = (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO H2"),
        QStringLiteral("                                            WHERE H2.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)) MDE,"),
        QStringLiteral("       (SELECT DECODE(H.EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',"),
        QStringLiteral("                      '2', 'Ciência da Operação', 'CC', 'Ciência da Operação', '3', 'Desconhecimento',"),
        QStringLiteral("                      'DO', 'Desconhecimento', '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',"),
        QStringLiteral("                      'X', 'Desacordo') FROM KORVEL_NFE.HISTORICO_MANIFESTO H"),
        QStringLiteral("         WHERE H.ID_HISTORICO_MANIFESTO = (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO H2"),
        QStringLiteral("                                            WHERE H2.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)) DESCR_MDE,"),
        QStringLiteral("       X.ARQUIVO_XML DOWNLOAD, X.CHAVE_ACESSO CHAVE"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIS.MDE_XMLNFE X, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C,"),
        QStringLiteral("       KORVEL_FIS.MODELO_DOCUMENTO_EFD MN, KORVEL_FIS.MODELO_DOCUMENTO_EFD MC, KORVEL_NFE.NOTA_FISCAL NF,"),
        QStringLiteral("       KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE CL"),
        QStringLiteral(" WHERE X.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE"),
        QStringLiteral("   AND (N.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)"),
        QStringLiteral("   AND N.ORIGEM IN ('M', 'D', 'R', 'A')"),
        QStringLiteral("   AND N.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_VEN.DEVOLUCAO_CLIENTE D WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"),
        QStringLiteral("   AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
        QStringLiteral("   AND C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("   AND MN.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("   AND MC.ID_MODELO_DOCUMENTO_EFD(+) = C.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("   AND NF.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL"),
        QStringLiteral("   AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR"),
        QStringLiteral("   AND CL.CODIGO_CLIENTE(+) = N.CODIGO_CLIENTE"),
        QStringLiteral(" ORDER BY N.DATA_ENTRADA, N.NOTA_ENTRADA"),
    });
    // Only the mark is edited; nothing is written back.
    Q_Nota_Entrada->SetCachedUpdates(true);
    Q_Nota_Entrada->SetRequestLive(true);
    DS_Nota_Entrada = new TDataSource(this);
    DS_Nota_Entrada->SetDataSet(Q_Nota_Entrada);
}

// The period, the company and the folder the files go to.
void TF_Nota_Entrada_ExportarXml::montaFiltros()
{
    auto* topo = new TPanel(this);
    topo->setObjectName(QStringLiteral("pnlFiltroExportacao"));
    topo->SetAlign(alTop);
    topo->SetHeight(64);
    topo->SetBevelOuter(bvNone);
    auto* r1 = new TLabel(topo);
    r1->SetCaption(QStringLiteral("E&mpresa"));
    r1->move(10, 6);
    Combo_Empresa = new TDBLookupComboBox(topo);
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    Combo_Empresa->SetListSource(DS_Empresa);
    Combo_Empresa->SetKeyField(QStringLiteral("CODIGO_EMPRESA"));
    Combo_Empresa->SetListField(QStringLiteral("RAZAO_SOCIAL"));
    Combo_Empresa->SetBounds(10, 26, 360, 24);
    auto* r2 = new TLabel(topo);
    r2->SetCaption(QStringLiteral("Período Entrada"));
    r2->move(384, 6);
    DataInicialEd = new TcxDateEdit(topo);
    DataInicialEd->setObjectName(QStringLiteral("DataInicialEd"));
    DataInicialEd->SetBounds(384, 26, 110, 24);
    DataFinalEd = new TcxDateEdit(topo);
    DataFinalEd->setObjectName(QStringLiteral("DataFinalEd"));
    DataFinalEd->SetBounds(500, 26, 110, 24);
    auto* r3 = new TLabel(topo);
    r3->SetCaption(QStringLiteral("Caminho Base"));
    r3->move(630, 6);
    lbCaminho = new TLabel(topo);
    lbCaminho->setObjectName(QStringLiteral("lbCaminho"));
    lbCaminho->move(630, 30);
    lbCaminho->setMinimumWidth(500);
}

// The selection buttons and the colour legend.
void TF_Nota_Entrada_ExportarXml::montaRodape()
{
    auto* rodape = new TPanel(this);
    rodape->setObjectName(QStringLiteral("pnlRodapeExportacao"));
    rodape->SetAlign(alBottom);
    rodape->SetHeight(60);
    rodape->SetBevelOuter(bvNone);
    b_SelecionarTodos = botaoExportacao(rodape, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"), 10);
    b_DesmarcarTodos = botaoExportacao(rodape, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), 136);
    b_InverterSelecao = botaoExportacao(rodape, "b_InverterSelecao", QStringLiteral("Inverter Seleção"), 262);
    auto* legenda = new TLabel(rodape);
    legenda->SetCaption(QStringLiteral("Legenda:"));
    legenda->move(400, 38);
    lbLegendaAbertas = legendaExportacao(rodape, "lbLegendaAbertas", QStringLiteral("Abertas"), Qt::black, 460);
    lbLegendaDivergentes = legendaExportacao(rodape, "lbLegendaDivergentes", QStringLiteral("Divergentes"), Qt::red, 530);
    lbLegendaCanceladas = legendaExportacao(rodape, "lbLegendaCanceladas", QStringLiteral("Canceladas"), Qt::gray, 630);
    lbLegendaFechadas = legendaExportacao(rodape, "lbLegendaFechadas", QStringLiteral("Fechadas"), Qt::blue, 720);
    lbLegendaAdvertencias = legendaExportacao(rodape, "lbLegendaAdvertencias", QStringLiteral("Advertências"), QColor(0xCC, 0x66, 0x00), 800);
    lbLegendaDenegadas = legendaExportacao(rodape, "lbLegendaDenegadas", QStringLiteral("Denegadas"), Qt::darkMagenta, 910);
}

// The invoices' grid, its mark the only column edited.
void TF_Nota_Entrada_ExportarXml::montaGrade()
{
    grd_NotasEntrada = new TcxGrid(this);
    grd_NotasEntrada->setObjectName(QStringLiteral("grd_NotasEntrada"));
    grd_NotasEntrada->SetAlign(alClient);
    view_NotasEntrada = new TcxGridDBTableView(this, QStringLiteral("view_NotasEntrada"));
    view_NotasEntrada->DataController()->SetDataSource(DS_Nota_Entrada);
    struct ColunaExportacao {
        const char* campo;
        const char* titulo;
        int largura;
        bool visivel;
    };
    static const ColunaExportacao colunas[] = {
        {"CHECK", "", 28, true},
        {"CODIGO_EMPRESA", "Emp.", 40, true},
        {"MODELO", "Mod.", 40, true},
        {"ESPECIE", "Esp.", 44, true},
        {"SERIE", "Série", 40, true},
        {"NOTA_ENTRADA", "Documento", 76, true},
        {"DESCRICAO_SITUACAO", "Situação", 100, true},
        {"DESCRICAO_MODO", "Modo", 70, true},
        {"CATEGORIA", "Categoria", 140, true},
        {"REMETENTE", "Remetente", 66, true},
        {"RAZAO_SOCIAL", "Razão Social", 200, true},
        {"DATA_EMISSAO", "Emissão", 80, true},
        {"DATA_ENTRADA", "Entrada", 80, true},
        {"VALOR_TOTAL", "Valor Total", 90, true},
        {"CHAVE_ACESSO_NFE", "Chave de Acesso", 300, true},
        {"DATA_CRIACAO", "Criação", 80, false},
        {"DESCRICAO_IMPORTADA", "Importada", 64, true},
        {"DESCR_MDE", "MDe", 170, true},
        {"MDE", "MDe", 100, false},
        {"SITUACAO", "Situação", 40, false},
        {"SEQUENCIAL_NOTA_ENTRADA", "Sequencial", 40, false},
    };
    for (const ColunaExportacao& c : colunas) {
        TcxGridColumn* col = view_NotasEntrada->CreateColumn(QStringLiteral("view_NotasEntrada") + QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetWidth(c.largura);
        col->SetVisible(c.visivel);
        col->SetEditing(false);
    }
    TcxGridColumn* marcaCol = view_NotasEntrada->GetColumnByFieldName(QStringLiteral("CHECK"));
    marcaCol->SetKind(ckCheckBox);
    marcaCol->SetCheckValues(Variant(qint64(1)), Variant(qint64(0)));
    marcaCol->SetEditing(true);
    marcaCol->SetImmediatePost(true);
    grd_NotasEntrada->SetView(view_NotasEntrada);
}

void TF_Nota_Entrada_ExportarXml::FormShow(QObject*) { framework::ReorganizaBotoesToolBar(ToolBar1); }

void TF_Nota_Entrada_ExportarXml::AtualizaDados()
{
    const Variant atual = Q_Empresa->Active() ? Combo_Empresa->KeyValue() : EmpresaInicial;
    Q_Empresa->Close();
    Q_Empresa->Open();
    const Variant empresa = atual.IsNull() ? Variant(qint64(0)) : atual;
    Q_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), empresa);
    Combo_Empresa->SetKeyValue(empresa);
    lbCaminho->SetCaption(Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE"))->AsString());
    lbCaminho->adjustSize();
    reabreNotas();
}

void TF_Nota_Entrada_ExportarXml::reabreNotas()
{
    Q_Nota_Entrada->Close();
    const Variant empresa = Combo_Empresa->KeyValue();
    Q_Nota_Entrada->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa.IsNull() ? Variant(qint64(0)) : empresa);
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_INICIAL"))->SetValue(Variant::FromDate(std::floor(DataInicialEd->Date())));
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_FINAL"))->SetValue(Variant::FromDate(std::floor(DataFinalEd->Date())));
    Q_Nota_Entrada->Open();
}

void TF_Nota_Entrada_ExportarXml::Combo_EmpresaCloseUp(QObject*)
{
    if (!Q_Empresa->Active())
        return;
    Q_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), Combo_Empresa->KeyValue());
    lbCaminho->SetCaption(Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE"))->AsString());
    lbCaminho->adjustSize();
    reabreNotas();
}

void TF_Nota_Entrada_ExportarXml::marca(int modo)
{
    TQuery* q = Q_Nota_Entrada;
    if (!q->Active())
        return;
    const TBookmark atual = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        TField* f = q->FieldByName(QStringLiteral("CHECK"));
        f->SetAsInteger(modo < 0 ? (f->AsInteger() == 1 ? 0 : 1) : modo);
        q->Post();
    }
    if (q->BookmarkValid(atual))
        q->GotoBookmark(atual);
    q->EnableControls();
}

void TF_Nota_Entrada_ExportarXml::view_NotasEntradaCustomDrawCell(int Record, TcxCellStyle& Style)
{
    TcxGridColumn* c = view_NotasEntrada->GetColumnByFieldName(QStringLiteral("SITUACAO"));
    const QString situacao = VarToStr(view_NotasEntrada->DataController()->Values(Record, c->Index()));
    auto corDe = [](TLabel* l) { return l->palette().color(QPalette::WindowText); };
    Style.TextColor = situacao == QLatin1String("D")   ? corDe(lbLegendaDivergentes)
                      : situacao == QLatin1String("A") ? corDe(lbLegendaAbertas)
                      : situacao == QLatin1String("F") ? corDe(lbLegendaFechadas)
                      : situacao == QLatin1String("V") ? corDe(lbLegendaAdvertencias)
                      : situacao == QLatin1String("C") ? corDe(lbLegendaCanceladas)
                      : situacao == QLatin1String("R") ? corDe(lbLegendaDenegadas)
                                                       : QColor(Qt::black);
    if (Style.Selected) {
        Style.TextColor = Qt::white;
        Style.Color = QColor(0, 0, 128);
    }
}

void TF_Nota_Entrada_ExportarXml::B_GravaClick(QObject*)
{
    TQuery* q = Q_Nota_Entrada;
    int marcadas = 0;
    if (q->Active()) {
        const TBookmark b = q->GetBookmark();
        for (q->First(); !q->Eof(); q->Next())
            marcadas += q->FieldByName(QStringLiteral("CHECK"))->AsInteger() == 1 ? 1 : 0;
        if (q->BookmarkValid(b))
            q->GotoBookmark(b);
    }
    if (marcadas == 0) {
        MessageBox(QStringLiteral("Não há notas fiscais selecionadas."), QStringLiteral("Informação"), MB_ICONINFORMATION);
        Abort();
    }
    const QString base = Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE"))->AsString();
    if (Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE"))->IsNull() || base.trimmed().isEmpty()) {
        MessageBox(QStringLiteral("É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais."),
                   QStringLiteral("Informação"), MB_ICONINFORMATION);
        Abort();
    }
    if (MessageDlg(QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        Abort();
    // The company's folder carries its tax number's digits: punctuation would make folders apart
    // for one company, and a slash would make a folder of its own.
    const QString empresa = U_Utilitarios_Texto::SoNumeros(Q_Empresa->FieldByName(QStringLiteral("CGC"))->AsString());
    int exportados = 0;
    QStringList existentes;
    const TBookmark atual = q->GetBookmark();
    q->DisableControls();
    auto restaura = [&] {
        if (q->BookmarkValid(atual))
            q->GotoBookmark(atual);
        q->EnableControls();
    };
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("CHECK"))->AsInteger() == 1) {
                const QDate entrada = ToQDate(q->FieldByName(QStringLiteral("DATA_ENTRADA"))->AsDateTime());
                const QString pasta = QDir(base).filePath(empresa + QLatin1Char('/') + entrada.toString(QStringLiteral("yyyy-MM")));
                const QString nome = QStringLiteral("NF") + q->FieldByName(QStringLiteral("CHAVE"))->AsString() + QStringLiteral(".xml");
                const QString arquivo = QDir(pasta).filePath(nome);
                if (!QDir().mkpath(pasta))
                    throw Exception(QStringLiteral("Não foi possível criar a pasta ") + pasta);
                if (QFileInfo::exists(arquivo)) {
                    existentes << nome;
                } else {
                    // The accounting's program reads the month folders: a file is there whole or not at all.
                    QString causa;
                    if (!WriteFileWhole(arquivo, q->FieldByName(QStringLiteral("DOWNLOAD"))->AsString().toUtf8(), causa))
                        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") + causa);
                    ++exportados;
                }
            }
            q->Edit();
            q->FieldByName(QStringLiteral("CHECK"))->SetAsInteger(0);
            q->Post();
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    QString texto = exportados > 0 ? QStringLiteral("Arquivos exportados com sucesso no caminho \"") + base + QStringLiteral("\"!")
                                         + QStringLiteral("\r\n%1 arquivo(s) exportado(s).").arg(exportados)
                                   : QStringLiteral("Nenhum arquivo foi exportado para o caminho \"") + base + QStringLiteral("\".");
    if (!existentes.isEmpty())
        texto += QStringLiteral("\r\n%1 arquivo(s) já existente(s), mantido(s) sem alteração: ").arg(existentes.size())
                 + existentes.join(QStringLiteral(", "));
    MessageBox(texto, QStringLiteral("Informação"), MB_ICONINFORMATION);
}

} // namespace korvel::xml_import
