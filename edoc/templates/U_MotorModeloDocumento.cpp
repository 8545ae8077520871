/*
 * Turns a stored template into screen or printer output for the dialog that drives the engine.
 * Both routes first remove the template's runtime objects from the dialog, create them again from
 * the stored queries and, in the parameterised profile, let the dialog bind its values. A report
 * then loads its layout over the new pipelines and goes to the preview or to a PDF. An office
 * template is written to the temporary folder, copied and filled per master record, and the copies
 * are opened or converted and printed. DocOpenOffice carries the copies between those steps, and
 * office work goes ahead only while OfficeIniciado is set.
 */
#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/office/office.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <memory>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {
namespace motormodelodocumento_local {

const char* kMestre = "korvelMestre";

std::unique_ptr<TQuery> consulta(const QString& sql, int modelo)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    if (q->Params().FindParam(QStringLiteral("ID_MODELO_DOCUMENTO")))
        q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsInteger(modelo);
    q->Open();
    return q;
}

// The template's data queries, masters first.
std::unique_ptr<TQuery> consultasDados(int modelo)
{
    // The outer join keeps queries that have no master, with NOME_MASTER null. NVL turns their
    // missing master id into 0, which sorts them ahead of positive master ids; rows flagged in
    // PESQUISA are left out.
    return consulta(QStringLiteral("/*PRG #7730*/ SELECT Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL, M.NOME NOME_MASTER"
                                   " FROM KORVEL.MODELO_DOCUMENTO_QUERY Q, KORVEL.MODELO_DOCUMENTO_QUERY M"
                                   " WHERE M.ID_MODELO_DOCUMENTO_QUERY (+) = Q.ID_QUERY_MASTER"
                                   " AND Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO AND NVL(Q.PESQUISA,0) = 0"
                                   " ORDER BY NVL(Q.ID_QUERY_MASTER,0), Q.ID_MODELO_DOCUMENTO_QUERY"),
                    modelo);
}

void aviso(const QString& texto, int icone)
{
    MessageBox(texto, kTituloAdvertencia, icone);
}

// Longest wait for a print job, in milliseconds. A setting that is not a number, or is zero or
// negative, falls back to 120000, so "abc" and "-5" both give two minutes.
int limiteFila()
{
    bool ok = false;
    const int v = InstallationSetting(QStringLiteral("FILA_IMPRESSAO_LIMITE_MS"), QStringLiteral("120000")).toInt(&ok);
    return ok && v > 0 ? v : 120000;
}

// The stored template name may carry folders (of either kind); only its file name is used, so the
// template is always written inside the temporary folder.
QString nomeNoTemporario(const QString& nome)
{
    // Backslashes become slashes first, because QFileInfo does not split on them on every
    // platform: "modelos\recibo.docx" gives "recibo.docx". A name that ends in a separator leaves
    // nothing and is refused, as are the two dot names, which denote folders.
    const QString base = QFileInfo(QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(nome));
    return base;
}

} // namespace motormodelodocumento_local
} // namespace

TMotorModeloDocumento::TMotorModeloDocumento(TForm* dialogo, TPerfilModelo perfil) : dialogo_(dialogo), perfil_(perfil) {}

TMotorModeloDocumento::~TMotorModeloDocumento() = default;

QString TMotorModeloDocumento::DiretorioTemporario()
{
    // Callers append a file name directly, so the result must end in a slash: "/tmp" becomes
    // "/tmp/", and a path that already ends in one is left alone.
    QString pasta = QDir::tempPath();
    if (pasta.isEmpty())
        pasta = QStringLiteral("/tmp");
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Both prefixes are six characters long, and AtualizaDetalhes relies on that when it cuts a
// query's name out of an object name. If the length changes, its mid(6) must change too.
QString TMotorModeloDocumento::PrefixoConsulta() const
{
    return perfil_ == pmParametrizado ? QStringLiteral("RBqry_") : QStringLiteral("RBspd_");
}

TQuery* TMotorModeloDocumento::Consulta(const QString& nome) const
{
    return dialogo_->findChild<TQuery*>(PrefixoConsulta() + nome, Qt::FindDirectChildrenOnly);
}

// The word processor is not driven here: .docx and .odt are filled alike, and the office suite is
// only needed to turn them into PDF for printing.
QString TMotorModeloDocumento::DetectaSoftware()
{
    return office::ProgramaOffice().isEmpty() ? QStringLiteral("NENHUM") : QStringLiteral("OPENOFFICE");
}

// Starts no program: it clears the previous run's documents, checks that an office suite is found
// and raises the flag that AbreModeloOpenOffice tests. Calling it in mid-run would empty the slots
// already filled.
void TMotorModeloDocumento::IniciaOpenOffice()
{
    LiberaOffice();
    if (office::ProgramaOffice().isEmpty()) {
        motormodelodocumento_local::aviso(QStringLiteral("Não foi possível iniciar o OpenOffice.") + QLatin1Char('\n') + QStringLiteral("Verifique se este software está instalado!"),
              MB_ICONWARNING);
        return;
    }
    OfficeIniciado = true;
}

void TMotorModeloDocumento::LiberaOffice()
{
    OfficeIniciado = false;
    DocOpenOffice.clear();
}

void TMotorModeloDocumento::CriaRelatorio()
{
    delete CurrentReport;
    CurrentReport = new report::TppReport(dialogo_);
    CurrentReport->setObjectName(QStringLiteral("CurrentReport"));
}

// Creates, for each data query, a dataset and a data source owned by the dialog, plus a pipeline
// when tipo is "R". No dataset is opened here, which leaves time to bind the parameters.
// RemoveConsultas has to run beforehand, or a lookup by name could find an older object.
void TMotorModeloDocumento::CriaConsultas(const QString& tipo, int modelo)
{
    auto q = motormodelodocumento_local::consultasDados(modelo);
    std::vector<TQuery*> criadas;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nome = q->FieldByName(QStringLiteral("NOME"))->AsString();
        auto* ds = new TQuery(dialogo_);
        ds->setObjectName(PrefixoConsulta() + nome);
        ds->SetDatabaseName(QStringLiteral("Data_Base"));
        ds->SQL().SetText(q->FieldByName(QStringLiteral("COMANDO_SQL"))->AsString());
        const QString mestre = q->FieldByName(QStringLiteral("NOME_MASTER"))->AsString();
        // In the CT-e profile a query without a master refreshes its details whenever it scrolls
        // to another record. A query that is itself a detail gets no such handler, so the
        // following goes one level deep.
        if (perfil_ == pmCTe) {
            if (!mestre.isEmpty())
                ds->setProperty(motormodelodocumento_local::kMestre, mestre);
            else
                ds->AfterScroll = [this](TDataSet* d) { AtualizaDetalhes(d); };
        }
        auto* fonte = new TDataSource(dialogo_);
        fonte->setObjectName(QStringLiteral("RBds_") + nome);
        fonte->SetDataSet(ds);
        if (tipo == QLatin1String("R")) {
            auto* pipe = new report::TppDBPipeline(dialogo_);
            pipe->setObjectName(QStringLiteral("RBpp_") + nome);
            pipe->UserName = nome;
            pipe->Visible = true;
            pipe->OpenDataSource = true;
            pipe->DataSource = fonte;
        }
        criadas.push_back(ds);
    }
    if (perfil_ != pmParametrizado)
        return;
    auto p = motormodelodocumento_local::consulta(QStringLiteral("/*PRG #7730*/ SELECT * FROM KORVEL.MODELO_DOCUMENTO_PARAMETRO WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"),
                      modelo);
    for (p->First(); !p->Eof(); p->Next()) {
        try {
            const QString nome = p->FieldByName(QStringLiteral("NOME"))->AsString();
            const QString tipoParametro = p->FieldByName(QStringLiteral("TIPO"))->AsString();
            for (TQuery* ds : criadas) {
                TParam* par = ds->Params().FindParam(nome);
                if (!par)
                    continue;
                if (tipoParametro == QLatin1String("Caracter"))
                    par->SetDataType(ftString);
                else if (tipoParametro == QStringLiteral("Numérico"))
                    par->SetDataType(ftFloat);
                else if (tipoParametro == QLatin1String("Data"))
                    par->SetDataType(ftDateTime);
                // Internal parameters get no default here. For the others an empty default becomes
                // an empty Variant rather than an empty string, and the type is set before the
                // value.
                if (p->FieldByName(QStringLiteral("PARAMETRO_INTERNO"))->AsInteger() == 0) {
                    const QString padrao = p->FieldByName(QStringLiteral("VALOR_DEFAULT"))->AsString();
                    par->SetValue(padrao.isEmpty() ? Variant() : Variant(padrao));
                }
                break;
            }
        } catch (const std::exception&) {
            // A parameter that cannot be typed keeps what the SQL text gives it.
        }
    }
}

// Works from the template's stored query list, so it finds only objects whose queries still have
// the same name in the database. Names not found are skipped, which lets it run before anything
// has been created.
void TMotorModeloDocumento::RemoveConsultas(int modelo)
{
    auto q = motormodelodocumento_local::consultasDados(modelo);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nome = q->FieldByName(QStringLiteral("NOME"))->AsString();
        for (const QString& n : {PrefixoConsulta() + nome, QStringLiteral("RBpp_") + nome, QStringLiteral("RBds_") + nome})
            if (QObject* c = dialogo_->findChild<QObject*>(n, Qt::FindDirectChildrenOnly))
                delete c;
    }
}

void TMotorModeloDocumento::AtualizaDetalhes(TDataSet* dataset)
{
    try {
        const QString mestre = dataset->objectName().mid(6);
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        // The search goes by the master's name across all templates, so DISTINCT folds details
        // that share a name, and those with no dataset in this dialog are skipped below.
        q->SQL().SetText(QStringLiteral("/*PRG #7730*/ SELECT DISTINCT D.NOME FROM KORVEL.MODELO_DOCUMENTO_QUERY D, KORVEL.MODELO_DOCUMENTO_QUERY M"
                                        " WHERE D.ID_QUERY_MASTER = M.ID_MODELO_DOCUMENTO_QUERY AND M.NOME = :NOME AND NVL(D.PESQUISA,0) = 0"));
        q->ParamByName(QStringLiteral("NOME"))->SetAsString(mestre);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            TQuery* detalhe = Consulta(q->FieldByName(QStringLiteral("NOME"))->AsString());
            if (!detalhe)
                continue;
            // The detail reads its master's current record through parameters of the fields' names.
            detalhe->Close();
            TParams& params = detalhe->Params();
            // Matching is by name: a parameter ID_CTE takes the master's field ID_CTE, and one
            // with no such field keeps its value. The Close and Open around the loop make the
            // detail's SQL run again with the new values.
            for (int i = 0; i < params.Count(); ++i)
                if (TField* f = dataset->FindField(params[i]->Name()))
                    params[i]->SetValue(f->Value());
            detalhe->Open();
        }
    } catch (const std::exception&) {
        // A detail that cannot follow its master keeps its rows.
    }
}

// The order matters: old objects go first so that their names are free, the datasets must exist
// before AtribuiParametros can bind them, and the layout comes last because it is loaded over the
// pipelines found in the dialog. ModeloAtual must already stand on a row that has DESCRICAO and
// MODELO.
void TMotorModeloDocumento::preparaRelatorio(int modelo)
{
    RemoveConsultas(modelo);
    CriaRelatorio();
    CriaConsultas(QStringLiteral("R"), modelo);
    CurrentReport->ReportTitle = ModeloAtual->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    if (perfil_ == pmParametrizado && AtribuiParametros)
        AtribuiParametros(modelo);
    report::LoadLayout(*CurrentReport, ModeloAtual->FieldByName(QStringLiteral("MODELO"))->AsBytes(),
                       report::PipelinesOf(dialogo_));
}

void TMotorModeloDocumento::VisualizaRelatorio(int modelo)
{
    preparaRelatorio(modelo);
    CurrentReport->DeviceType = QStringLiteral("Screen");
    framework::F_Preview = CreateForm<framework::TF_Preview>(dialogo_);
    try {
        framework::F_Preview->Execute(CurrentReport);
    } catch (...) {
        framework::F_Preview->Free();
        framework::F_Preview = nullptr;
        throw;
    }
    framework::F_Preview->Free();
    framework::F_Preview = nullptr;
}

// Reports print as PDF through the spooler, like the office documents.
void TMotorModeloDocumento::ImprimeRelatorio(int modelo)
{
    preparaRelatorio(modelo);
    CurrentReport->Prepare();
    // The description becomes the file name, and fileName drops everything up to the last slash:
    // "Frota/Contrato" prints from "Contrato.pdf" in the temporary folder. Printing the same
    // template again uses the same name.
    const QString pdf = DiretorioTemp + QFileInfo(CurrentReport->ReportTitle).fileName() + QStringLiteral(".pdf");
    CurrentReport->ExportToPDF(pdf);
    office::ImprimeArquivo(pdf, CurrentReport->PrinterSettings.PrinterName, 1);
}

void TMotorModeloDocumento::VisualizaDocumento(QObject* botao, int modelo)
{
    const QString software = perfil_ == pmParametrizado ? DetectaSoftware() : Software;
    if (software == QLatin1String("NENHUM"))
        MessageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!") + QLatin1Char('\r')
                       + QStringLiteral("Verifique a instalação do Microsoft Office ou OpenOffice"),
                   kTituloAdvertencia, MB_ICONERROR);
    else
        AbreModeloOpenOffice(botao, modelo);
    if (perfil_ == pmParametrizado)
        MessageBox(QStringLiteral("Processo Concluído!"), kTituloAviso, MB_ICONINFORMATION);
}

void TMotorModeloDocumento::ImprimeDocumentoOffice(QObject* botao, int modelo)
{
    const QString software = perfil_ == pmParametrizado ? DetectaSoftware() : Software;
    if (software == QLatin1String("NENHUM"))
        MessageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!") + QLatin1Char('\r')
                       + QStringLiteral("Verifique a instalação do Microsoft Office ou OpenOffice"),
                   kTituloAdvertencia, MB_ICONERROR);
    else
        ImprimeOpenOffice(botao, modelo);
    if (perfil_ == pmParametrizado)
        LiberaOffice();
}

void TMotorModeloDocumento::AbreModeloOpenOffice(QObject* botao, int modelo)
{
    // The CT-e dialog calls IniciaOpenOffice once before its own loop instead. When the flag was
    // not raised, the method returns without a message of its own.
    if (perfil_ == pmParametrizado)
        IniciaOpenOffice();
    if (!OfficeIniciado)
        return;
    try {
        RemoveConsultas(modelo);
        CriaConsultas(QStringLiteral("D"), modelo);
        if (perfil_ == pmParametrizado && AtribuiParametros)
            AtribuiParametros(modelo);
        // The stored file is written to the temporary folder and closed before PreencheDocumentos
        // runs, since the copies are made from the file on disk and bytes still in the buffer
        // would be missing from them.
        const QString caminho = DiretorioTemp + motormodelodocumento_local::nomeNoTemporario(ModeloAtual->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString());
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || arquivo.write(ModeloAtual->FieldByName(QStringLiteral("MODELO"))->AsBytes()) < 0)
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminho));
        arquivo.close();
        PreencheDocumentos(caminho, botao, modelo);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The cause goes with the message, so the clerk can tell a missing layout from a bad query.
        motormodelodocumento_local::aviso(QStringLiteral("Não foi possível acessar o modelo do OpenOffice.") + QLatin1Char('\n')
                  + QStringLiteral("Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!")
                  + QStringLiteral("\n\n") + QString::fromUtf8(e.what()),
              MB_ICONWARNING);
    }
}

void TMotorModeloDocumento::AbreDocumentoOpenOffice(const QString& caminho, int slot, QObject*)
{
    // Each record gets its own copy of the template, named after the template and its slot.
    const QString tipo = office::TDocumentoOffice(caminho).Tipo();
    // The slot goes after the whole name: with type docx, /tmp/recibo.docx in slot 2 becomes
    // /tmp/recibo.docx2.docx. The template file itself stays unfilled for the next record.
    const QString copia = caminho + QString::number(slot) + QLatin1Char('.') + tipo;
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first. If it
    // cannot be removed, the copy fails and the exception names the file.
    QFile::remove(copia);
    if (!QFile::copy(caminho, copia))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(copia));
    QFile(copia).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    while (DocOpenOffice.size() <= slot)
        DocOpenOffice << QString();
    DocOpenOffice[slot] = copia;
}

void TMotorModeloDocumento::PreencheDocumentos(const QString& caminho, QObject* botao, int modelo)
{
    auto mestres = motormodelodocumento_local::consulta(QStringLiteral("/*PRG #7730*/ SELECT NOME FROM KORVEL.MODELO_DOCUMENTO_QUERY WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"
                                           " AND NVL(PESQUISA,0) = 0 AND NVL(ID_QUERY_MASTER,0) = 0 ORDER BY ID_MODELO_DOCUMENTO_QUERY"),
                            modelo);
    const bool visivel = botao != B_Imprime;
    auto mostra = [&](int slot) {
        if (visivel && !ShellExecuteFile(QStringLiteral("open"), DocOpenOffice[slot]))
            motormodelodocumento_local::aviso(QStringLiteral("Não foi possível abrir o documento %1 com o programa da área de trabalho.").arg(DocOpenOffice[slot]),
                  MB_ICONWARNING);
    };
    int slot = -1;
    // With no master query there are no records to fill from, so the parameterised profile
    // delivers one unfilled copy in slot 0.
    if (mestres->IsEmpty()) {
        if (perfil_ == pmParametrizado) {
            DocOpenOffice = QStringList{QString()};
            AbreDocumentoOpenOffice(caminho, 0, botao);
            mostra(0);
        }
        return;
    }
    for (mestres->First(); !mestres->Eof(); mestres->Next()) {
        TQuery* ds = Consulta(mestres->FieldByName(QStringLiteral("NOME"))->AsString());
        if (!ds)
            continue;
        // The parameterised profile keeps a dataset that is already open. The CT-e profile reopens
        // it so that the SQL runs again for the current CT-e, and rebuilds the list with cont
        // empty entries.
        if (perfil_ == pmParametrizado) {
            if (!ds->Active())
                ds->Open();
        } else {
            ds->Close();
            ds->Open();
            DocOpenOffice = QStringList();
            for (int i = 0; i < cont; ++i)
                DocOpenOffice << QString();
        }
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ++slot;
            // Parameterised slots count up over all master records, so two masters with 3 and 2
            // records fill slots 0 to 4. The CT-e profile uses one slot per row its dialog
            // handles: on the third row cont is 3 and the document goes to slot 2, while 0 and 1
            // stay empty.
            const int atual = perfil_ == pmCTe ? cont - 1 : slot;
            AbreDocumentoOpenOffice(caminho, atual, botao);
            office::TDocumentoOffice doc(DocOpenOffice[atual]);
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                // Placeholders are looked up in upper case whatever the field's case: valor_frete
                // fills VALOR_FRETE between the double angle brackets. A null field puts empty
                // text there.
                doc.Substitui(QStringLiteral("<<") + f->FieldName().toUpper() + QStringLiteral(">>"), f->IsNull() ? QString() : f->AsString());
            }
            doc.Grava();
            mostra(atual);
        }
    }
}

void TMotorModeloDocumento::ImprimeOpenOffice(QObject* botao, int modelo)
{
    AbreModeloOpenOffice(botao, modelo);
    bool algum = false;
    for (const QString& d : DocOpenOffice)
        algum = algum || !d.isEmpty();
    if (!algum)
        return;
    QString impressora;
    int copias = 1;
    if (perfil_ == pmParametrizado) {
        // Without a print dialog, or when it returns false, nothing is printed. The CT-e profile
        // asks nothing and prints one copy with an empty printer name.
        if (!DialogoImpressao || !DialogoImpressao(impressora, copias))
            return;
        copias = std::max(1, copias);
    }
    QStringList falhas;
    const int limite = motormodelodocumento_local::limiteFila();
    for (int slot = 0; slot < DocOpenOffice.size(); ++slot) {
        const QString documento = DocOpenOffice[slot];
        if (documento.isEmpty())
            continue;
        // Each document has its own try, so a failed conversion or print is noted and the next one
        // still runs. The PDF is placed beside the filled copy.
        try {
            const QString pdf = office::ConvertePDF(documento, QFileInfo(documento).absolutePath());
            const QString trabalho = office::ImprimeArquivo(pdf, impressora, copias);
            // Only our own job is waited for, and not for ever: a stuck queue is the spooler's.
            if (!office::AguardaTrabalho(impressora, trabalho, limite))
                motormodelodocumento_local::aviso(QStringLiteral("O documento %1 continua na fila da impressora após %2 segundos; a impressão segue sem aguardá-lo.")
                          .arg(QFileInfo(documento).fileName())
                          .arg(limite / 1000),
                      MB_ICONWARNING);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            falhas << QFileInfo(documento).fileName() + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    // A document that could not be printed is said so, instead of passing for printed.
    if (!falhas.isEmpty())
        motormodelodocumento_local::aviso(QStringLiteral("Documentos não impressos:") + QLatin1Char('\n') + falhas.join(QLatin1Char('\n')), MB_ICONWARNING);
    if (perfil_ == pmParametrizado)
        MessageBox(QStringLiteral("Processo Concluído!"), kTituloAviso, MB_ICONINFORMATION);
}

} // namespace korvel::edoc
