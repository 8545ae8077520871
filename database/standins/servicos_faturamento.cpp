// Stand-ins of the sales packages around a romaneio's billing: undoing the billing of one order,
// and the customers' credit service (Supplier Pay), which the database side calls over HTTP at the
// address of the integration console's "SupplierPay" API with the installation's token.
#include "database/standins/standins.h"

#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The order's invoices of the romaneio go back to the unbilled order: an invoice the tax
// authority already knows (anything past typing) refuses the whole undo.
void desfazerFaturamento(Session& s, std::vector<Variant>& args)
{
    const Binds chave{{QStringLiteral("R"), argumento(args, 0)}, {QStringLiteral("P"), argumento(args, 1)}};
    const auto notas = linhas(s, QStringLiteral(
        "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.ID_NOTA_FISCAL, NVL(N.SITUACAO, 'D'), S.NOTA_SAIDA "
        "  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_NFE.NOTA_FISCAL N "
        " WHERE S.SEQUENCIAL_ROMANEIO = :R AND S.SEQUENCIAL_PEDIDO = :P AND N.ID_NOTA_FISCAL (+) = S.ID_NOTA_FISCAL"), chave);
    if (notas.empty())
        oracle::raiseOra(20120, QStringLiteral("O pedido %1 não está faturado no romaneio %2.")
                                    .arg(argumento(args, 1).AsString(), argumento(args, 0).AsString()));
    for (const auto& n : notas)
        if (n[2].AsString() != QLatin1String("D"))
            oracle::raiseOra(20121, QStringLiteral("A nota fiscal %1 do pedido %2 não está em digitação: faturamento não desfeito.")
                                        .arg(n[3].AsString(), argumento(args, 1).AsString()));
    for (const auto& n : notas) {
        if (!n[1].IsNull())
            s.execute(QStringLiteral("DELETE FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :N"), {{QStringLiteral("N"), n[1]}});
        s.execute(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :S"), {{QStringLiteral("S"), n[0]}});
    }
}

struct OperacaoSupplier {
    const char* nome;     // the procedure, as the history records it
    const char* recurso;  // the path under the service's address
};

// One call of the credit service for an invoice; the reply's "mensagem" is the refusal's text.
void chamaSupplierPay(Session& s, const OperacaoSupplier& op, const Variant& idNota)
{
    const Variant url = s.selectValue(QStringLiteral("SELECT MAX(URL) FROM KORVEL_MAT.INTEGRACAO_API WHERE NOME = 'SupplierPay'"));
    if (url.IsNull() || url.AsString().trimmed().isEmpty())
        oracle::raiseOra(20110, QStringLiteral("Supplier Pay não configurado no console de integrações."));
    const QString token = InstallationSetting(QStringLiteral("SUPPLIER_PAY_TOKEN")).trimmed();
    if (token.isEmpty())
        oracle::raiseOra(20111, QStringLiteral("Supplier Pay: a configuração SUPPLIER_PAY_TOKEN da instalação não foi informada."));
    const auto nota = linhas(s, QStringLiteral(
        "SELECT N.NUMERO_DOCUMENTO, N.VALOR_TOTAL, P.SUPPLIER_CODIGO_TRANSACAO "
        "  FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_MAT.NOTA_SAIDA S, KORVEL_VEN.PEDIDO P "
        " WHERE N.ID_NOTA_FISCAL = :N AND S.ID_NOTA_FISCAL (+) = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO (+) = S.SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("N"), idNota}});
    if (nota.empty())
        oracle::raiseOra(20112, QStringLiteral("Supplier Pay: nota fiscal %1 não encontrada.").arg(idNota.AsString()));
    QJsonObject corpo;
    corpo.insert(QStringLiteral("idNotaFiscal"), idNota.AsFloat());
    corpo.insert(QStringLiteral("numeroNota"), nota[0][0].AsString());
    corpo.insert(QStringLiteral("valor"), nota[0][1].IsNull() ? 0.0 : nota[0][1].AsFloat());
    corpo.insert(QStringLiteral("codigoTransacao"), nota[0][2].AsString());

    net::HttpOptions opcoes;
    opcoes.timeoutMs = InstallationSetting(QStringLiteral("SUPPLIER_PAY_TIMEOUT_MS"), QStringLiteral("30000")).toInt();
    opcoes.raiseFromStatus = 0;
    net::HttpClient cliente(opcoes);
    net::HttpRequest pedido;
    pedido.method = QStringLiteral("POST");
    QString base = url.AsString().trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    pedido.url = base + QString::fromLatin1(op.recurso);
    pedido.body = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    pedido.contentType = QStringLiteral("application/json");
    pedido.bearerToken = token;
    net::HttpResponse resposta;
    try {
        resposta = cliente.Send(pedido);
    } catch (const std::exception& e) {
        oracle::raiseOra(20113, QStringLiteral("Supplier Pay inacessível: ") + QString::fromUtf8(e.what()));
    }
    const QString texto = resposta.Text();
    if (resposta.statusCode < 200 || resposta.statusCode >= 300) {
        QString mensagem = QJsonDocument::fromJson(resposta.Utf8Body()).object().value(QStringLiteral("mensagem")).toString();
        if (mensagem.isEmpty())
            mensagem = QString::fromUtf8(resposta.statusLine);
        oracle::raiseOra(20114, QStringLiteral("Supplier Pay recusou a operação: ") + mensagem);
    }
    s.execute(QStringLiteral(
        "INSERT INTO KORVEL_VEN.SUPPLIER_PAY_HISTORICO (ID_SUPPLIER_PAY_HISTORICO, ID_NOTA_FISCAL, OPERACAO, DATA, STATUS_HTTP, RESPOSTA) "
        "VALUES (KORVEL_VEN.SQ_SUPPLIER_PAY_HISTORICO.NEXTVAL, :N, :O, SYSDATE, :S, SUBSTR(:R, 1, 4000))"),
        {{QStringLiteral("N"), idNota}, {QStringLiteral("O"), QString::fromLatin1(op.nome)},
         {QStringLiteral("S"), Variant(double(resposta.statusCode))}, {QStringLiteral("R"), texto}});
}

} // namespace

void registerServicosFaturamento(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO"), desfazerFaturamento, 2);
    static const OperacaoSupplier operacoes[] = {{"REVALIDARPREAUTORIZACAO", "preautorizacoes/revalidar"},
                                                 {"ENVIARFATURAMENTO", "faturamentos"},
                                                 {"SOLICITARBOLETOS", "boletos"},
                                                 {"CANCELARFATURAMENTO", "faturamentos/cancelar"}};
    for (const OperacaoSupplier& op : operacoes)
        addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_SUPPLIER_PAY.") + QString::fromLatin1(op.nome),
                     [&op](Session& s, std::vector<Variant>& args) {
                         chamaSupplierPay(s, op, argumento(args, 0));
                         if (QLatin1String(op.nome) == QLatin1String("CANCELARFATURAMENTO"))
                             s.execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET SUPPLIER_PAY_DATA_CANCELADA = SYSDATE "
                                                      " WHERE ID_NOTA_FISCAL = :N"),
                                       {{QStringLiteral("N"), argumento(args, 0)}});
                     },
                     1);
}

} // namespace korvel::database::standins
