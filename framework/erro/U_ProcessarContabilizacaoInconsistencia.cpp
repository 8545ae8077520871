#include "framework/erro/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"


namespace korvel::framework {

using namespace korvel::ui;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    SetClientSize(760, 420);

    Q_Inconsistencia = new TQuery(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Inconsistencia->SQL().Add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
    Q_Inconsistencia->SQL().Add(QStringLiteral("  FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
    Q_Inconsistencia->SQL().Add(QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"));
    DS_Inconsistencia = new TDataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    B_Imprime = AddToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir as inconsistências"));

    cxGrid1 = new TcxGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new TcxGridTableView(this, QStringLiteral("cxGrid1DBTableView1"));
    const struct { const char* field; const char* caption; int width; } columns[] = {
        {"CODIGO_EMPRESA", "Empresa", 60}, {"DATA", "Data", 80}, {"CHAVE", "Chave", 90},
        {"ESPECIE", "Espécie", 80}, {"DOCUMENTO", "Documento", 90}, {"DESCRICAO", "Descrição", 340}};
    for (const auto& c : columns) {
        TcxGridColumn* col = cxGrid1DBTableView1->CreateColumn(QStringLiteral("cxGrid1DBTableView1") + QString::fromLatin1(c.field));
        col->SetFieldName(QString::fromLatin1(c.field));
        col->SetCaption(QString::fromUtf8(c.caption));
        col->SetWidth(c.width);
        col->SetEditing(false);
    }
    cxGrid1DBTableView1->SetEditing(false);
    cxGrid1->SetView(cxGrid1DBTableView1);
    cxGrid1->SetAlign(alClient);

    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    Variant empresa;
    U_Rotinas_BD::RetornaEmpresaAtual(empresa);
    sEmpresaContabil = U_Rotinas_BD::RetornaNomeEmpresa(empresa.AsFloat());
    const QString hoje = DateTimeToStr(DateOf(U_Rotinas_BD::RetornaDataServidor()));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // The list is read-only: the rows are taken from the query once, as they are when shown.
    TcxGridDataController* rows = cxGrid1DBTableView1->DataController();
    std::vector<std::vector<Variant>> values;
    Q_Inconsistencia->First();
    while (!Q_Inconsistencia->Eof()) {
        std::vector<Variant> row;
        for (int i = 0; i < cxGrid1DBTableView1->ColumnCount(); ++i)
            row.push_back(Q_Inconsistencia->FieldByName(cxGrid1DBTableView1->Columns(i)->FieldName())->Value());
        values.push_back(std::move(row));
        Q_Inconsistencia->Next();
    }
    rows->SetRecordCount(int(values.size()));
    for (int r = 0; r < int(values.size()); ++r)
        for (int c = 0; c < int(values[size_t(r)].size()); ++c)
            rows->SetValue(r, c, values[size_t(r)][size_t(c)]);
    cxGrid1->Refresh();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // The printed list needs the report layer, which this build does not have yet.
    throw Exception(QStringLiteral("A impressão das inconsistências ainda não está disponível nesta versão do módulo."));
}

} // namespace korvel::framework
