/*
 * Checks a list of notifications, fills in the tags of their texts and writes them to the queue
 * tables, one row per notification and one per attachment. notificar does not validate, so a
 * caller runs validarListaDeEmail first; btnEnviarClick does so. Both work from the list they are
 * given and not from the screen, while the constructor builds the controls through montaTela.
 * Failures inside the loop of notificar are shown to the user at once and also lower its result.
 * The size functions at the end turn a path into the text shown beside an attachment.
 */
#include "integrations/F_Notify.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/bases/pesquisas_globais.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace F_Notify {

using korvel::TQuery;
using korvel::Variant;
using namespace U_Notificacoes;

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// Decides whether an attachment goes with a given recipient. A Null or zero idEntidade marks one
// meant for each recipient, which is how btnAnexarArquivoClick adds files. Otherwise the ids must
// be equal: an attachment for 5 is left out for entity 7, and also for an entity whose id is Null.
bool anexoDaEntidade(const TAnexo& anexo, const TEntidade& entidade)
{
    if (anexo.idEntidade.IsNull() || anexo.idEntidade.AsFloat() == 0)
        return true;
    return !entidade.idEntidade.IsNull() && anexo.idEntidade.AsFloat() == entidade.idEntidade.AsFloat();
}

void aviso(const QString& texto)
{
    korvel::ui::MessageDlg(texto, korvel::ui::mtWarning, {korvel::ui::mbOK});
}

void erro(const QString& texto)
{
    korvel::ui::MessageDlg(texto, korvel::ui::mtError, {korvel::ui::mbOK});
}

} // namespace

TF_Notify::TF_Notify(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_Notify"));
    setWindowTitle(QStringLiteral("Notificação"));
    // The pickers use the shared search form; the module's start creates it, a lone use may not have.
    if (!korvel::framework::F_PesquisaGlobal2)
        korvel::framework::CriaPesquisasGlobais(nullptr);
    // The control pointers have no initial value in the class, so nothing may touch them before
    // this call has created the controls.
    montaTela();
}

QString TF_Notify::SubstituiVariavelMensagem(const TListaNomeada<TTag>& ListaTags, const QString& mensagemOriginal) const
{
    // One pass per tag: a value is not scanned again for its own tag, but later tags act on it.
    QString texto = mensagemOriginal;
    // Tags are applied in list order, so the order matters when values contain other tags: if the
    // first tag's value holds the second tag's name, the second pass replaces it too; the reverse
    // does not happen.
    for (const auto& [nome, tag] : ListaTags) {
        const QString variavel = tag->variavel.AsString();
        // Replacing an empty search text would insert the value between all the characters of the
        // message.
        if (!variavel.isEmpty())
            texto.replace(variavel, tag->valor.AsString(), Qt::CaseInsensitive);
    }
    return texto;
}

// Each notification must arrive with its Entidade set, since the tags and the id that selects
// attachments are read from it. An exception while preparing or writing one notification is
// reported and the loop goes on with the next.
bool TF_Notify::notificar(const TListaNotificacoes& pListaNotificacoes)
{
    // Every write counts: a failure anywhere is not hidden by a later success.
    bool algumaEscrita = false;
    bool todasGravadas = true;
    for (const auto& n : pListaNotificacoes) {
        algumaEscrita = true;
        try {
            // The id is drawn before the insert because the attachment rows written afterwards
            // need it as their ID_NOTIFICACAO.
            const double id = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO"));
            std::vector<std::shared_ptr<TAnexo>> anexos;
            QStringList nomes;
            for (const auto& [nome, anexo] : n->ListaAnexos) {
                if (anexoDaEntidade(*anexo, *n->Entidade)) {
                    anexos.push_back(anexo);
                    nomes << anexo->nomeArquivo.AsString();
                }
            }
            // This must come before the texts are substituted below, so that the tag already holds
            // the names chosen for this recipient. With a.pdf and b.pdf the value becomes "a.pdf;
            // b.pdf"; with no attachment it becomes empty. The write goes into the entity's own
            // tag and replaces the value it had.
            if (TTag* lista = n->Entidade->tag(QStringLiteral("<LISTA_ANEXO>")))
                lista->valor = Variant(nomes.join(QStringLiteral("; ")));

            QString usuario;
            U_Rotinas_BD::RetornaUsuario(usuario);
            TQuery ins(nullptr);
            ins.SetDatabaseName(kDataBase);
            // The block commits by itself, so the notification stays queued even if one of its
            // attachments fails later.
            ins.SQL().Add(QStringLiteral("BEGIN"));
            ins.SQL().Add(QStringLiteral("  INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,"));
            ins.SQL().Add(QStringLiteral("    TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"));
            ins.SQL().Add(QStringLiteral("  VALUES (:ID, :PROCESSO, SYSDATE, :USUARIO, 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0,"));
            ins.SQL().Add(QStringLiteral("    :TABELA, :CHAVE, :EMPRESA);"));
            ins.SQL().Add(QStringLiteral("  COMMIT;"));
            ins.SQL().Add(QStringLiteral("END;"));
            ins.ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
            ins.ParamByName(QStringLiteral("PROCESSO"))->SetValue(n->idProcesso);
            ins.ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario.trimmed());
            ins.ParamByName(QStringLiteral("REMETENTE"))->SetAsString(n->remetente.AsString());
            ins.ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(n->destinatario.AsString());
            // Subject and message both pass through the tag substitution; sender and recipients
            // are stored as given.
            ins.ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(SubstituiVariavelMensagem(n->Entidade->ListaTags, n->assunto.AsString()));
            ins.ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(SubstituiVariavelMensagem(n->Entidade->ListaTags, n->mensagem.AsString()));
            ins.ParamByName(QStringLiteral("TABELA"))->SetAsString(n->tabela.AsString());
            ins.ParamByName(QStringLiteral("CHAVE"))->SetAsString(n->chave.AsString());
            ins.ParamByName(QStringLiteral("EMPRESA"))->SetValue(n->codigoEmpresa);
            ins.ExecSQL();

            for (const auto& anexo : anexos) {
                // The inner try keeps the failure of one file from stopping the remaining
                // attachments of the same notification.
                try {
                    QFile arquivo(anexo->caminhoArquivo.AsString());
                    if (!arquivo.open(QIODevice::ReadOnly))
                        throw korvel::Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                                    .arg(anexo->caminhoArquivo.AsString(), arquivo.errorString()));
                    // The content is read now, from the path recorded when the file was attached,
                    // so the file must still be there at this moment. The table receives the
                    // bytes, not the path.
                    const QByteArray conteudo = arquivo.readAll();
                    TQuery anexoIns(nullptr);
                    anexoIns.SetDatabaseName(kDataBase);
                    anexoIns.SQL().Add(QStringLiteral("BEGIN"));
                    anexoIns.SQL().Add(QStringLiteral("  INSERT INTO KORVEL.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"));
                    anexoIns.SQL().Add(QStringLiteral("  VALUES (KORVEL.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID, :ANEXO, :NOME);"));
                    anexoIns.SQL().Add(QStringLiteral("  COMMIT;"));
                    anexoIns.SQL().Add(QStringLiteral("END;"));
                    anexoIns.ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
                    anexoIns.ParamByName(QStringLiteral("ANEXO"))->SetAsBlob(conteudo);
                    // Any folder in nomeArquivo is dropped, so the stored name is a bare file
                    // name.
                    anexoIns.ParamByName(QStringLiteral("NOME"))->SetAsString(QFileInfo(anexo->nomeArquivo.AsString()).fileName());
                    anexoIns.ExecSQL();
                } catch (const std::exception& e) {
                    todasGravadas = false;
                    erro(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ") + korvel::ui::ExceptionMessage(e));
                }
            }
        } catch (const std::exception& e) {
            todasGravadas = false;
            erro(QStringLiteral("Erro ao gerar Notificação. Erro: ") + korvel::ui::ExceptionMessage(e));
        }
    }
    // An empty list gives false, because nothing was written.
    return algumaEscrita && todasGravadas;
}

// A check of form, for one address without separators. A dot is required somewhere, not
// necessarily after the @. Blanks are not among the refused characters.
bool TF_Notify::validarEmail(const QString& email) const
{
    // One letter, the @, three letters, a dot and two letters make 8 characters, the shortest
    // length accepted. This test also guarantees that front and back below have a character to
    // read.
    if (email.size() < 8 || email.count(QLatin1Char('@')) != 1 || !email.contains(QLatin1Char('.')))
        return false;
    const QString bordas = QStringLiteral(".@");
    if (bordas.contains(email.front()) || bordas.contains(email.back()))
        return false;
    const int arroba = int(email.indexOf(QLatin1Char('@')));
    // The @ is neither first nor last after the test of the edges, so both neighbours exist.
    if (email.at(arroba - 1) == QLatin1Char('.') || email.at(arroba + 1) == QLatin1Char('.'))
        return false;
    static const QString proibidos = QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    for (const QChar c : email)
        if (proibidos.contains(c))
            return false;
    return true;
}

// Stops at the first problem, testing message, sender, subject and recipients in that order for
// each notification. An empty list passes.
bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes)
{
    for (const auto& n : pListaNotificacoes) {
        const QString quem = n->chave.AsString() + QStringLiteral(" - ") + n->nome.AsString() + QStringLiteral("!");
        if (n->mensagem.AsString().trimmed().isEmpty()) {
            aviso(QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ") + quem);
            return false;
        }
        if (n->remetente.AsString().trimmed().isEmpty()) {
            aviso(QStringLiteral("É Necessário Informar o Remetente para a Entidade: ") + quem);
            return false;
        }
        if (n->assunto.AsString().trimmed().isEmpty()) {
            aviso(QStringLiteral("É Necessário Informar o Assunto para a Entidade: ") + quem);
            return false;
        }
        const QString destinatario = n->destinatario.AsString().trimmed();
        if (destinatario.isEmpty()) {
            aviso(QStringLiteral("É Necessário informar o Email para a Entidade: ") + quem);
            return false;
        }
        // The pieces are checked as typed: a blank after a ";" is allowed, an empty rest is not.
        for (const QString& endereco : destinatario.split(QLatin1Char(';'))) {
            if (!validarEmail(endereco)) {
                aviso(QStringLiteral("Email Inválido para a Entidade: ") + quem);
                return false;
            }
        }
    }
    return true;
}

// Gives -1 for a path that does not exist or is a folder, which keeps it apart from an empty file
// with size 0.
qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo) const
{
    const QFileInfo info(arquivo);
    return info.exists() && info.isFile() ? info.size() : -1;
}

QString TF_Notify::formatarTamanhoArquivo(qint64 bytes) const
{
    // "#.##": at most two decimals, no trailing zeros, no integer zero.
    auto padrao = [](double valor) {
        QString texto = QString::number(std::round(valor * 100.0) / 100.0, 'f', 2);
        // Trimming stops at the point, so the zeros of a whole number survive: "100.00" becomes
        // "100." and then "100".
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
        if (texto.startsWith(QLatin1String("0")))
            texto.remove(0, 1);
        else if (texto.startsWith(QLatin1String("-0")))
            texto.remove(1, 1);
        // The separator is changed last because the trimming above looks for a point.
        return texto.replace(QLatin1Char('.'), korvel::DefaultFormatSettings().DecimalSeparator);
    };
    const double b = double(bytes);
    if (bytes > 1073741824LL)
        return padrao(b / 1073741824.0) + QStringLiteral(" Gb");
    if (bytes > 1048576LL)
        return padrao(b / 1048576.0) + QStringLiteral(" Mb");
    if (bytes > 1024LL)
        return padrao(b / 1024.0) + QStringLiteral(" Kb");
    return padrao(b) + QStringLiteral(" bytes");
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho) const
{
    return formatarTamanhoArquivo(TamanhoArquivoBytes(Caminho));
}

} // namespace F_Notify
