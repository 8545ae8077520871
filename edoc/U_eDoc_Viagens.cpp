// Around a romaneio once its invoices are authorised: the carrier's e-mail listing the invoices of
// each of its romaneios, queued in the system's e-mail queue.
#include "edoc/U_eDoc.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

std::unique_ptr<TQuery> consultaViagens(const QString& sql)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

QString substitui(QString texto, const QString& marcador, const QString& valor)
{
    return texto.replace(marcador, valor, Qt::CaseInsensitive);
}

} // namespace

void TF_eDoc::EnviarEmailTransportadora(TQuery* notas)
{
    U_Rotinas_BD::LimpaClausulaIn(15);
    for (notas->First(); !notas->Eof(); notas->Next())
        if (notas->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("A"))
            U_Rotinas_BD::InsereClausulaIn(15, notas->FieldByName(QStringLiteral("id_nota_fiscal"))->Value());

    auto Q_Transportadora = consultaViagens(QStringLiteral(
        "SELECT NS.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, T.E_MAIL, NS.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA,\n"
        "       NS.DATA_EMISSAO, NF.CHAVE_ACESSO, NS.PESO_BRUTO, NS.VALOR_TOTAL, R.PLACA_VEICULO, T.RAZAO_SOCIAL,\n"
        "       NF.ID_NOTA_FISCAL, NS.CODIGO_EMPRESA\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T\n"
        " WHERE NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
        "   AND R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
        "   AND T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
        "   AND T.ENVIAR_EMAIL_TRANSPORTADORA = 1\n"
        "   AND NF.SITUACAO = 'A'\n"
        "   AND NS.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVEL_MAT.NOTA_SAIDA S\n"
        "                                   WHERE S.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 15))\n"
        " ORDER BY NS.SEQUENCIAL_ROMANEIO DESC, NS.NOTA_SAIDA"));
    Q_Transportadora->Open();
    if (Q_Transportadora->IsEmpty())
        return;
    exibirLog(QStringLiteral("Enviando e-mail para Transportadora ..."), QColor(Qt::black));

    auto qryAutoTexto = consultaViagens(QStringLiteral("SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM KORVEL.AUTO_TEXTO\n"
                                                       " WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO"));
    auto Q_DadosEmailTransp = consultaViagens(QStringLiteral(
        "SELECT EE.EMAIL DESTINO, E.MAIL_FATURAMENTO_SAIDA REMETENTE, E.RAZAO_SOCIAL\n"
        "  FROM KORVEL_VEN.TRANSPORTADORA T, KORVEL_VEN.ENTIDADE_EMAIL EE, KORVEL_FIS.EMPRESA E\n"
        " WHERE EE.ID_ENTIDADE = T.ID_ENTIDADE\n"
        "   AND T.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
        "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " ORDER BY EE.ID_ENTIDADE_EMAIL"));
    const QString quebra = QStringLiteral("\r\n");
    auto campo = [&](const char* nome) { return Q_Transportadora->FieldByName(QString::fromLatin1(nome)); };

    while (!Q_Transportadora->Eof()) {
        // One message: its romaneio's rows, ten invoices at most. It is filed under its first
        // invoice and that invoice's company, whose addresses and sender it takes.
        const Variant romaneio = campo("SEQUENCIAL_ROMANEIO")->Value();
        const QString transportadora = campo("RAZAO_SOCIAL")->AsString();
        const double sequencialTransportadora = campo("SEQUENCIAL_TRANSPORTADORA")->AsFloat();
        const Variant chave = campo("ID_NOTA_FISCAL")->Value();
        const Variant empresa = campo("CODIGO_EMPRESA")->Value();
        qryAutoTexto->Close();
        qryAutoTexto->ParamByName(QStringLiteral("ID_AUTO_TEXTO"))->SetValue(campo("ID_AUTO_TEXTO")->Value());
        qryAutoTexto->Open();
        Q_DadosEmailTransp->Close();
        Q_DadosEmailTransp->ParamByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->SetAsFloat(sequencialTransportadora);
        Q_DadosEmailTransp->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_DadosEmailTransp->Open();
        const QString nomeEmpresa = Q_DadosEmailTransp->IsEmpty() ? QString()
                                                                  : Q_DadosEmailTransp->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
        auto preenche = [&](QString texto) {
            texto = substitui(texto, QStringLiteral("<placa_veiculo>"), campo("PLACA_VEICULO")->AsString());
            texto = substitui(texto, QStringLiteral("<sequencial_romaneio>"), VarToStr(romaneio));
            texto = substitui(texto, QStringLiteral("<razao_social_empresa>"), nomeEmpresa);
            return substitui(texto, QStringLiteral("<razao_social_transportadora>"), transportadora);
        };
        const QString assunto = qryAutoTexto->IsEmpty() ? QString() : preenche(qryAutoTexto->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
        QString mensagem = qryAutoTexto->IsEmpty() ? QString() : preenche(qryAutoTexto->FieldByName(QStringLiteral("MENSAGEM"))->AsString());

        QString lista;
        int notasMensagem = 0;
        bool completa = false;
        while (!completa) {
            lista += QStringLiteral("     Pedido: ") + campo("SEQUENCIAL_PEDIDO")->AsString() + quebra + QStringLiteral("     Nota: ")
                     + campo("NOTA_SAIDA")->AsString() + quebra + QStringLiteral("     Data: ")
                     + FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo("DATA_EMISSAO")->AsDateTime()) + quebra
                     + QStringLiteral("     Chave de Acesso: ") + campo("CHAVE_ACESSO")->AsString() + quebra + QStringLiteral("     Peso Bruto: ")
                     + FloatToStr(campo("PESO_BRUTO")->AsFloat()) + QStringLiteral(" Kg ") + quebra + QStringLiteral("     Valor Total: R$ ")
                     + FloatToStr(campo("VALOR_TOTAL")->AsFloat()) + quebra + quebra;
            ++notasMensagem;
            Q_Transportadora->Next();
            if (Q_Transportadora->Eof() || campo("SEQUENCIAL_ROMANEIO")->Value() != romaneio) {
                completa = true;
            } else if (notasMensagem >= 10) {
                lista += QStringLiteral("CONTINUE...");
                completa = true;
            }
        }
        mensagem = substitui(mensagem, QStringLiteral("<lista_dados_notas>"), lista);

        if (qryAutoTexto->IsEmpty()) {
            exibirLog(QStringLiteral("Texto de E-mail da Transportadora (") + transportadora + QStringLiteral(") não configurado!"), QColor(Qt::black));
            continue;
        }
        if (Q_DadosEmailTransp->IsEmpty()) {
            exibirLog(QStringLiteral("Nenhum e-mail da Transportadora (") + transportadora + QStringLiteral(") configurado!"), QColor(Qt::black));
            continue;
        }
        bool enviado = false;
        for (Q_DadosEmailTransp->First(); !Q_DadosEmailTransp->Eof(); Q_DadosEmailTransp->Next()) {
            try {
                auto Q_InserirNotificacao = consultaViagens(QStringLiteral(
                    "BEGIN\n"
                    "  INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE,\n"
                    "                                  DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
                    "  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), :TIPO, :REMETENTE,\n"
                    "          :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA);\n"
                    "  COMMIT;\n"
                    "END;"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_NOTIFICACAO"))
                    ->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO")));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))
                    ->SetValue(qryAutoTexto->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->Value());
                Q_InserirNotificacao->ParamByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("E"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("REMETENTE"))
                    ->SetAsString(Q_DadosEmailTransp->FieldByName(QStringLiteral("REMETENTE"))->AsString());
                Q_InserirNotificacao->ParamByName(QStringLiteral("DESTINATARIO"))
                    ->SetAsString(Q_DadosEmailTransp->FieldByName(QStringLiteral("DESTINO"))->AsString());
                Q_InserirNotificacao->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
                Q_InserirNotificacao->ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(mensagem);
                Q_InserirNotificacao->ParamByName(QStringLiteral("TABELA"))->SetAsString(QStringLiteral("KORVEL_NFE.NOTA_FISCAL"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("CHAVE"))->SetAsString(VarToStr(chave));
                Q_InserirNotificacao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
                Q_InserirNotificacao->ExecSQL();
                enviado = true;
            } catch (const std::exception&) {
                exibirLog(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"), QColor(Qt::black));
            }
        }
        if (enviado)
            exibirLog(QStringLiteral("E-mail do Romaneio (") + VarToStr(romaneio) + QStringLiteral(") enviado para Transportadora (") + transportadora
                          + QStringLiteral(")."),
                      QColor(Qt::black));
    }
    exibirLog(QStringLiteral("Envio de email para Transportadora finalizado."), QColor(Qt::black));
}

} // namespace korvel::edoc
