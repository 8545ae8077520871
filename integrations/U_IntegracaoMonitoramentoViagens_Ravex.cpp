// The routing and trip-monitoring provider with its own registers: the conventions of its calls
// (JSON value forms, success test, checks and failure step), its queries, and the billed trip of a
// romaneio with its deliveries, NF-e and their lines, each sent once and its id kept on the row it
// came from, so that a later send skips what is there and the cancel can undo it.
#include "integrations/U_IntegracaoMonitoramentoViagens_Ravex.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QUrl>

namespace U_IntegracaoMonitoramentoViagens {

using Integracao_Console::TJsonObjeto;
using korvel::TQuery;
using korvel::Variant;
using namespace ravex;

// --- value forms -----------------------------------------------------------------------------

QString campo(const TQuery* q, const char* nome)
{
    // Active is tested first, so the row test and the field access are reached only on an open
    // query. Callers can build a body or an address without checking for a row themselves.
    return !q->Active() || q->IsEmpty() ? QString() : q->FieldByName(QLatin1String(nome))->AsString();
}

namespace ravex {

// A closed query or a missing row counts as null. The send uses this to decide whether a row still
// lacks its Ravex id, so a caller must stand on the right row before asking.
bool nulo(const TQuery* q, const char* nome)
{
    return !q->Active() || q->IsEmpty() || q->FieldByName(QLatin1String(nome))->IsNull();
}

// The value goes out as a JSON string even when the column is a number, and a missing row gives an
// empty string, not a JSON null.
QJsonValue texto(const TQuery* q, const char* nome)
{
    return QJsonValue(campo(q, nome));
}

// Swaps every comma for a point: "1234,56" becomes "1234.56". The input must carry no thousands
// separator, because "1.234,56" would come out with two points.
QString comPonto(const QString& valor)
{
    return QString(valor).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Also a JSON string, like texto, with the decimal mark made independent of the workstation's
// settings.
QJsonValue decimal(const TQuery* q, const char* nome)
{
    return QJsonValue(comPonto(campo(q, nome)));
}

// In these masks mm is the month and nn the minutes, so the two must not be exchanged. T and Z are
// joined outside the masks, which keeps the formatter from reading them as format letters. A time
// of 14:07:09 ends as "T14:07:09.000Z".
QString dataHora(korvel::TDateTime instante)
{
    return korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd"), instante) + QLatin1Char('T')
           + korvel::FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), instante) + QLatin1Char('Z');
}

// A null date becomes an empty string. The dates this provider is given as a real JSON null are
// written directly by the senders and do not pass through here.
QJsonValue dataHora(const TQuery* q, const char* nome)
{
    if (nulo(q, nome))
        return QJsonValue(QString());
    return QJsonValue(dataHora(q->FieldByName(QLatin1String(nome))->AsDateTime()));
}

// Works on its own copy of the address and replaces each occurrence of the marker. The value is
// percent-encoded, so a slash or a question mark in it cannot change the path. An address without
// the marker comes back unchanged.
QString substitui(QString endereco, const QString& marcador, const QString& valor)
{
    return endereco.replace(marcador, QString::fromLatin1(QUrl::toPercentEncoding(valor)));
}

// For resources whose address ends where the value begins, with no marker to replace. The
// configured address must bring its own final slash, since none is added here.
QString seguidoDe(const QString& endereco, const QString& valor)
{
    return endereco + QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// Stores an id from Ravex on the row it belongs to, or clears it when id is a null Variant, as the
// cancel does. Table and column names are joined into the SQL text, so they must be constants from
// the code. The id and the key are bound as parameters.
void gravaId(const QString& tabela, const QString& coluna, const QString& colunaChave, const Variant& chave, const Variant& id)
{
    // A query of its own keeps the form's open queries on their rows, which matters because
    // several callers run this in the middle of a walk through one of them.
    TQuery upd(nullptr);
    upd.SetDatabaseName(kDataBase);
    upd.SQL().Add(QStringLiteral("update ") + tabela);
    upd.SQL().Add(QStringLiteral("   set ") + coluna + QStringLiteral(" = :id"));
    upd.SQL().Add(QStringLiteral(" where ") + colunaChave + QStringLiteral(" = :chave"));
    upd.ParamByName(QStringLiteral("id"))->SetValue(id);
    upd.ParamByName(QStringLiteral("chave"))->SetValue(chave);
    upd.ExecSQL();
}

// The keys are kept as doubles in the form. This gives their text for the log key and the progress
// lines.
QString numero(double valor)
{
    return korvel::FloatToStr(valor);
}

// Opens a query from fresh data, which is how ids written by gravaId become visible in rows read
// earlier. The cursor starts over, so a caller that stood on a later row must find it again.
void abre(TQuery* q, const std::vector<std::pair<const char*, Variant>>& parametros)
{
    // The query is closed before binding so that Open runs it again with the new values.
    // Parameters that are not in the list are not touched here.
    q->Close();
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(QLatin1String(nome))->SetValue(valor);
    q->Open();
}

// Reads from the reply's text and gives the member as text, so a JSON true is compared with "true"
// by the callers.
QString membro(const TF_IntegracaoMonitoramentoViagens::TResposta& r, const QString& nome)
{
    return TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.texto, nome);
}

} // namespace ravex

// --- one call --------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::membroRavex(const TMembroRavex& m, double AIdAPI)
{
    // Runs one provider call as m describes it: the resource check, the request, the success test,
    // then sucesso, the log record and depois. A refusal is handled as m.recusa says. An exception
    // on the way ends in the handler, where m.fim decides how the caller learns of it.
    bool resultado = true;
    if (!m.progresso.isEmpty())
        exibirLog(m.progresso, kPreto);
    bool semRecurso = false;
    // With interrompe the check's exception leaves this method at once, before the try. With
    // sinaliza its abort is noted and led through the common failure handling, so the failure line
    // is shown and m.fim still applies.
    if (m.verificacao == TMembroRavex::Verificacao::interrompe) {
        consultaRecurso(m.recurso, AIdAPI, m.literal);
    } else if (m.verificacao == TMembroRavex::Verificacao::sinaliza) {
        try {
            consultaRecurso(m.recurso, AIdAPI, m.literal);
        } catch (const korvel::EAbort&) {
            resultado = false;
            // Set here as well as by retornaErro, so a missing configuration is flagged whatever
            // m.fim says.
            vErro = true;
            semRecurso = true;
        }
    }

    // Declared outside the try because the handler reads its status and text, even if the request
    // failed before giving an answer.
    TResposta resposta;
    try {
        // Without the console's resource and credentials no request goes out.
        if (semRecurso)
            korvel::Abort();
        // The address is built after the resource check, from the configured one. A member without
        // an endereco callback uses that address as it is.
        const QString endereco = m.endereco ? m.endereco(urlRecurso()) : urlRecurso();
        resposta = executa(m.metodo, endereco, m.corpo, false);
        // A server error is sent to the handler before the refusal rules are looked at. Without
        // this, a member with its own recusaPropria would take a 503 for a plain "not found" and
        // go on.
        if (resposta.status >= 500)
            throw korvel::Exception(QStringLiteral("Falha do servidor (HTTP %1)").arg(resposta.status));
        // Valid JSON that is not an object is a failure. Text that does not parse is left to the
        // success test below.
        QJsonParseError erro{};
        const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo, &erro);
        if (erro.error == QJsonParseError::NoError && !doc.isObject())
            throw korvel::Exception(QStringLiteral("Resposta não é um objeto JSON"));

        // Both conditions are needed: a reply with HTTP 200 and success false is still a refusal.
        // Refusals leave before vStatusCode is set and write no log record here.
        if (resposta.status != 200 || membro(resposta, QStringLiteral("success")) != QLatin1String("true")) {
            switch (m.recusa) {
            case TMembroRavex::Recusa::aborta:
                // Abort throws, so control goes to the handler and does not run on into the next
                // case.
                korvel::Abort();
            case TMembroRavex::Recusa::vermelho:
                // This refusal returns true although it sets vErro. Callers that use it must
                // therefore test vErro as well as the return value, as sequenciaViagemFaturada
                // does.
                exibirLog(resposta.texto, kVermelho);
                vErro = true;
                return resultado;
            case TMembroRavex::Recusa::propria:
                // The member's own callback decides both what is shown and what is returned. The
                // searches use it to treat "not found" as a normal answer.
                return m.recusaPropria(resposta);
            }
        }
        vStatusCode = resposta.status;
        // Runs before the log record, so the id that Ravex gave is stored on its row before
        // anything else is attempted. An exception from it is handled as a failure of the call.
        if (m.sucesso)
            m.sucesso(resposta);
        // A callback, when given, wins over the fixed identifier. The key falls back to the
        // romaneio's text in the same way.
        const QString identificador = m.identificadorDa ? m.identificadorDa(resposta) : m.identificador;
        const QString chave = m.chave ? m.chave(resposta) : romaneioTexto();
        gravarLogIntegracao(m.recurso, TTipoOperacao::toInclusao, identificador, resposta.texto, QString::fromUtf8(m.corpo), chave,
                            resposta.status, AIdAPI);
        // Comes after the log record, so follow-up calls made from here are logged after the call
        // they depend on.
        if (m.depois)
            return m.depois(resposta) && resultado;
        return resultado;
    } catch (const korvel::Exception&) {
        // A call never made keeps the configuration failure's status.
        if (!semRecurso)
            vStatusCode = resposta.status;
        // These members describe the failed call to the rest of the form. The name kept is
        // m.literal, which can differ from the resource in m.recurso.
        vRecurso = m.literal;
        vJsonEnvio = QString::fromUtf8(m.corpo);
        vIdentificador = m.pendente;
        // The reply's text stands between the member's own words and the tail. It is empty when no
        // reply came back, for example when the resource check failed.
        exibirLog(m.textoFalha + resposta.texto + m.cauda, kVermelho);
        // The three endings: retornaErro sets vErro and returns false, aborta raises, and retorna
        // just gives false. A caller of a retorna member must look at the return value, since
        // vErro is not set here for it.
        if (m.fim == TMembroRavex::Fim::retornaErro)
            vErro = true;
        if (m.fim == TMembroRavex::Fim::aborta)
            korvel::Abort();
        return false;
    }
}

// --- queries ---------------------------------------------------------------------------------

namespace {

// The query gets dono as its owner and nome as its object name. It is prepared but not opened: its
// parameters are bound later through abre.
TQuery* consultaRavex(QObject* dono, const QString& nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(kDataBase);
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// The romaneio's company, or any company when it is 0.
const QString kEmpresaDoRomaneio = QStringLiteral("   and (r.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)");

} // namespace

// Builds the queries without running them. The column aliases are the names that campo, texto and
// decimal look up, so renaming one breaks the sender that reads it. In the trip query a missing id
// comes as '0', the value the send and the cancel test for "not sent". Its outer joins keep a
// romaneio whose vehicle, owner or parameters are missing, with those columns empty.
void TF_IntegracaoMonitoramentoViagens::criaConsultasRavex()
{
    // A romaneio goes up as a billed trip unless it was cancelled, is a transshipment or one of
    // its orders came back.
    Q_ViagemFaturada = consultaRavex(this, QStringLiteral("Q_ViagemFaturada"), {
        QStringLiteral("select r.sequencial_romaneio identificador, r.data_saida estimativainicio, r.data_saida + 1 estimativafim,"),
        QStringLiteral("       0 temperaturaminima, 0 temperaturamaxima, 'DIS' tipo,"),
        QStringLiteral("       (select sum(n.peso_bruto) from korvel_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio) pesobrutototal,"),
        QStringLiteral("       (select sum(n.peso_liquido) from korvel_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio) pesoliquidototal,"),
        QStringLiteral("       (select sum(n.valor_total) from korvel_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio) valor,"),
        QStringLiteral("       (select sum(n.quantidade_volumes) from korvel_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio) quantidadecaixas,"),
        QStringLiteral("       r.km_final kmestimado, 0 possuemordemespecial, 0 divisaoempresarial, 0 origemid, 0 destinoid, 0 tabelafreteid,"),
        QStringLiteral("       0 motoristaid, 0 viagemplanejadaid, 0 projetoid,"),
        QStringLiteral("       pa.id_embarcador_ravex, pa.id_empresa_ravex unidadeid,"),
        QStringLiteral("       pr.id_integracao_ravex cooperativaid, pr.id_integracao_ravex transportadoraid, e.id_integracao_ravex veiculoid,"),
        QStringLiteral("       nvl(r.id_viagem_monitoramento, '0') id_monitoramento"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fis.empresa em, korvel_ven.parametros pa, korvel_fro.equipamento e,"),
        QStringLiteral("       korvel_fro.proprietario pr, korvel.config_korvel ck"),
        QStringLiteral(" where em.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and pa.codigo_empresa (+) = r.codigo_empresa"),
        QStringLiteral("   and e.codigo_equipamento (+) = r.codigo_veiculo"),
        QStringLiteral("   and pr.codigo_proprietario (+) = e.codigo_proprietario"),
        QStringLiteral("   and nvl(r.transbordo_carga, 0) = 0"),
        QStringLiteral("   and nvl(r.situacao, 'A') <> 'C'"),
        QStringLiteral("   and not exists (select 1 from korvel_ven.pedido p, korvel_mat.nota_saida n, korvel_mat.nota_devolucao d"),
        QStringLiteral("                    where p.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("                      and n.sequencial_pedido = p.sequencial_pedido"),
        QStringLiteral("                      and d.sequencial_nota_saida = n.sequencial_nota_saida)"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        kEmpresaDoRomaneio});

    // One delivery per order, the last loaded first; the place is the order's delivery place, else
    // its customer's address.
    Q_Entregas = consultaRavex(this, QStringLiteral("Q_Entregas"), {
        QStringLiteral("select rownum sequencia, x.* from ("),
        QStringLiteral("select 1 quantidadeestimadanotasfiscais,"),
        QStringLiteral("       nvl(le.latitude, c.latitude) latitude, nvl(le.longitude, c.longitude) longitude,"),
        QStringLiteral("       to_date(null) dataestimadainicioentrega, to_date(null) dataestimadafimentrega,"),
        QStringLiteral("       (select sum(n.peso_bruto) from korvel_mat.nota_saida n where n.sequencial_pedido = p.sequencial_pedido) peso_bruto,"),
        QStringLiteral("       (select sum(n.peso_liquido) from korvel_mat.nota_saida n where n.sequencial_pedido = p.sequencial_pedido) peso_liquido,"),
        QStringLiteral("       0 cubagem, tc.descricao tipocliente,"),
        QStringLiteral("       decode(le.sequencial_local_entrega, null, c.cidade || '/' || c.uf, le.cidade || '/' || le.uf) cidade,"),
        QStringLiteral("       decode(le.sequencial_local_entrega, null, c.bairro, le.bairro) bairro,"),
        QStringLiteral("       c.id_integracao_ravex pontoreferenciaid, to_date(null) agendamentodatahora,"),
        QStringLiteral("       p.sequencial_pedido, p.id_entrega_monitoramento"),
        QStringLiteral("  from korvel_ven.pedido p, korvel_ven.romaneio r, korvel_fin.cliente c, korvel_fin.tipo_cliente tc,"),
        QStringLiteral("       korvel_fin.local_entrega le"),
        QStringLiteral(" where r.sequencial_romaneio = p.sequencial_romaneio"),
        QStringLiteral("   and c.codigo_cliente (+) = p.codigo_cliente"),
        QStringLiteral("   and tc.sequencial_tipo_cliente (+) = c.sequencial_tipo_cliente"),
        QStringLiteral("   and le.sequencial_local_entrega (+) = p.sequencial_local_entrega"),
        QStringLiteral("   and nvl(r.situacao, 'A') <> 'C'"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        kEmpresaDoRomaneio,
        QStringLiteral(" order by p.ordem_carregamento desc, p.sequencial_pedido) x")});

    // The authorised NF-e of the romaneio's outgoing invoices, each with its authorised CT-e when
    // there is one (the latest, should a trip carry it twice).
    Q_NotasFiscais = consultaRavex(this, QStringLiteral("Q_NotasFiscais"), {
        QStringLiteral("select 1 sequencia, 'E' tipoocorrencia, nf.numero_documento numero, nf.serie,"),
        QStringLiteral("       nf.peso_bruto pesobruto, nf.peso_liquido pesoliquido, nf.valor_total valor, nf.quantidade_volumes quantidadecaixas,"),
        QStringLiteral("       ct.numero_documento numerocte, ct.data_emissao dataemissaocte, nvl(ct.valor_total_carga, 0) valorcte,"),
        QStringLiteral("       pa.id_embarcador_ravex remetendeid, nf.quantidade_volumes quantidadeestimadaitens,"),
        QStringLiteral("       r.id_viagem_monitoramento, n.sequencial_nota_saida, p.id_entrega_monitoramento numeropedido,"),
        QStringLiteral("       nf.id_integracao_monitoramento id_monitoramento_nota, nf.id_nota_fiscal"),
        QStringLiteral("  from korvel_mat.nota_saida n, korvel_nfe.nota_fiscal nf, korvel_ven.pedido p, korvel_ven.romaneio r,"),
        QStringLiteral("       korvel_ven.parametros pa,"),
        QStringLiteral("       (select vp.sequencial_nota_saida, max(c.id_cte) id_cte"),
        QStringLiteral("          from korvel_fis.cte_viagem_pedido vp, korvel_fis.cte_viagem v, korvel_fis.cte c"),
        QStringLiteral("         where v.id_cte_viagem = vp.id_cte_viagem and c.id_cte = v.id_cte and c.situacao = 'A'"),
        QStringLiteral("         group by vp.sequencial_nota_saida) cv,"),
        QStringLiteral("       korvel_fis.cte ct"),
        QStringLiteral(" where nf.id_nota_fiscal = n.id_nota_fiscal"),
        QStringLiteral("   and nf.situacao = 'A'"),
        QStringLiteral("   and p.sequencial_pedido = n.sequencial_pedido"),
        QStringLiteral("   and p.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("   and n.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("   and pa.codigo_empresa (+) = r.codigo_empresa"),
        QStringLiteral("   and cv.sequencial_nota_saida (+) = n.sequencial_nota_saida"),
        QStringLiteral("   and ct.id_cte (+) = cv.id_cte"),
        QStringLiteral("   and nvl(r.situacao, 'A') <> 'C'"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        kEmpresaDoRomaneio,
        QStringLiteral(" order by n.sequencial_nota_saida")});

    // The lines of one NF-e of the romaneio; a line's weight is its quantity in kilograms, else
    // the quantity times the product's gross weight.
    Q_ItensNotasFiscais = consultaRavex(this, QStringLiteral("Q_ItensNotasFiscais"), {
        QStringLiteral("select rownum sequencia, rownum prioridade, x.* from ("),
        QStringLiteral("select i.codigo_produto referenciaitem, i.descricao descricaoitem, i.unidade_medida unidade,"),
        QStringLiteral("       i.valor_unitario valorunitario, i.quantidade_volumes quantidade,"),
        QStringLiteral("       decode(upper(i.unidade_medida), 'KG', i.quantidade, i.quantidade * pr.peso_bruto) pesobruto,"),
        QStringLiteral("       decode(upper(i.unidade_medida), 'KG', i.quantidade, i.quantidade * pr.peso_bruto) pesoliquido,"),
        QStringLiteral("       i.id_item_nota, i.id_integracao_monitoramento, i.id_nota_fiscal, pr.id_integracao_ravex produtoid"),
        QStringLiteral("  from korvel_nfe.item_nota i, korvel_mat.nota_saida n, korvel_ven.romaneio r, korvel_ven.produto pr"),
        QStringLiteral(" where n.id_nota_fiscal = i.id_nota_fiscal"),
        QStringLiteral("   and r.sequencial_romaneio = n.sequencial_romaneio"),
        QStringLiteral("   and pr.codigo_produto = i.codigo_produto"),
        QStringLiteral("   and nvl(r.situacao, 'A') <> 'C'"),
        QStringLiteral("   and i.id_nota_fiscal = :id_nota_fiscal"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        kEmpresaDoRomaneio,
        QStringLiteral(" order by n.sequencial_nota_saida, i.id_item_nota) x")});

    // Called from here so that one call prepares both groups of queries.
    criaConsultasRavexPedidos();
}

// Ravex's orders, their items and weights, the vehicle and what was sent of each order.
void TF_IntegracaoMonitoramentoViagens::criaConsultasRavexPedidos()
{
    // The order with its customer (the one the goods are sent to, when set) and its delivery
    // place. The place's address stands whole when the order has one; the state, the city and
    // their ids come from where the state is: the place when it has one, else the customer.
    Q_Pedido = consultaRavex(this, QStringLiteral("Q_Pedido"), {
        QStringLiteral("select p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao,"),
        QStringLiteral("       c.codigo_cliente, c.cgc, c.inscricao_estadual, c.razao_social, c.e_mail, c.contato,"),
        QStringLiteral("       substr(korvel.so_numero(korvel_ven.pkg_entidade.telefone_entidade(c.id_entidade, null)), 1, 20) telefone,"),
        QStringLiteral("       decode(le.sequencial_local_entrega, null, c.endereco || decode(c.numero, null, null, ', ' || c.numero),"),
        QStringLiteral("              le.endereco || decode(le.numero, null, null, ', ' || le.numero)) endereco,"),
        QStringLiteral("       nvl(decode(le.sequencial_local_entrega, null, c.bairro, le.bairro), ' ') bairro,"),
        QStringLiteral("       substr(korvel.so_numero(decode(le.sequencial_local_entrega, null, c.cep, le.cep)), 1, 10) cep,"),
        QStringLiteral("       nvl(le.longitude, nvl(c.longitude, '0')) longitude, nvl(le.latitude, nvl(c.latitude, '0')) latitude,"),
        QStringLiteral("       nvl(le.uf, c.uf) uf, nvl(le.cidade, c.cidade) cidade,"),
        QStringLiteral("       decode(le.uf, null, 'cliente', 'localEntrega') identificauf,"),
        QStringLiteral("       decode(le.uf, null, c.id_cidade_ravex, le.id_cidade_ravex) id_cidade_ravex,"),
        QStringLiteral("       decode(le.uf, null, c.id_uf_ravex, le.id_uf_ravex) id_uf_ravex,"),
        QStringLiteral("       le.sequencial_local_entrega, tc.id_integracao_ravex gruporeferenciaid,"),
        QStringLiteral("       c.id_integracao_ravex pontoreferenciaid, p.id_integracao_ravex ped_integracao_ravex"),
        QStringLiteral("  from korvel_ven.pedido p, korvel_fin.cliente c, korvel_fin.tipo_cliente tc, korvel_fin.local_entrega le"),
        QStringLiteral(" where c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)"),
        QStringLiteral("   and tc.sequencial_tipo_cliente (+) = c.sequencial_tipo_cliente"),
        QStringLiteral("   and le.sequencial_local_entrega (+) = p.sequencial_local_entrega"),
        QStringLiteral("   and p.sequencial_pedido = :sequencial_pedido"),
        QStringLiteral("   and (p.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)")});

    // The customer with its own Ravex id and that of its type. The outer join keeps a customer
    // without a type, whose type columns are then null.
    Q_ValidaClienteRavex = consultaRavex(this, QStringLiteral("Q_ValidaClienteRavex"), {
        QStringLiteral("select c.codigo_cliente, c.sequencial_tipo_cliente, c.id_integracao_ravex cliente_integracao_ravex,"),
        QStringLiteral("       tc.id_integracao_ravex tipo_cliente_integracao_ravex, tc.descricao descricao_tipo_cliente"),
        QStringLiteral("  from korvel_fin.cliente c, korvel_fin.tipo_cliente tc"),
        QStringLiteral(" where tc.sequencial_tipo_cliente (+) = c.sequencial_tipo_cliente"),
        QStringLiteral("   and c.codigo_cliente = :codigo_cliente")});

    // total_registro repeats the number of items on each row, so a reader knows the total from the
    // first one: an order with 3 items shows 3 three times. An item whose product is not
    // registered is left out by the inner join.
    Q_ItemPedido = consultaRavex(this, QStringLiteral("Q_ItemPedido"), {
        QStringLiteral("select i.quantidade, i.valor_unitario, i.sequencial_item_pedido, i.id_integracao_ravex item_integracao_ravex,"),
        QStringLiteral("       p.id_integracao_ravex ped_integracao_ravex, pr.id_integracao_ravex prod_integracao_ravex,"),
        QStringLiteral("       pr.codigo_produto, pr.sequencial_produto, pr.descricao, pr.unidade_medida_indea,"),
        QStringLiteral("       pr.peso_bruto, pr.peso_liquido, pr.preco_venda, count(*) over () total_registro"),
        QStringLiteral("  from korvel_ven.item_pedido i, korvel_ven.pedido p, korvel_ven.produto pr"),
        QStringLiteral(" where p.sequencial_pedido = i.sequencial_pedido"),
        QStringLiteral("   and pr.codigo_produto = i.codigo_produto"),
        QStringLiteral("   and (p.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)"),
        QStringLiteral("   and i.sequencial_pedido = :sequencial_pedido"),
        QStringLiteral(" order by i.sequencial_item_pedido")});

    // Boxes and weight per product of the order. A shipped item counts what was shipped; a unit
    // item its units; a weighed one its weight over the average stock weight, at least one box.
    // Without an average weight (none, or 0) a weighed item counts one box.
    Q_Peso = consultaRavex(this, QStringLiteral("Q_Peso"), {
        QStringLiteral("select codigo_produto, round(sum(caixas)) quantidade_caixa,"),
        QStringLiteral("       replace(to_char(sum(peso), 'FM9999999999999d00'), ',', '.') peso_bruto, 0 volume"),
        QStringLiteral("  from (select i.codigo_produto,"),
        QStringLiteral("               case when nvl(i.expedido, 0) = 1 and nvl(i.modo_embarque, ' ') <> 'b'"),
        QStringLiteral("                      then decode(nvl(i.quantidade_expedido, 0), 0, i.quantidade, i.quantidade_expedido)"),
        QStringLiteral("                    when i.tipo_unidade_medida = 'u' then nvl(i.quantidade, 1)"),
        QStringLiteral("                    when nvl(nullif(i.peso_medio_estoque, 0), nullif(pr.peso_liquido, 0)) is null then 1"),
        QStringLiteral("                    when i.quantidade / nvl(nullif(i.peso_medio_estoque, 0), nullif(pr.peso_liquido, 0)) >= 1"),
        QStringLiteral("                      then i.quantidade / nvl(nullif(i.peso_medio_estoque, 0), nullif(pr.peso_liquido, 0))"),
        QStringLiteral("                    else 1 end caixas,"),
        QStringLiteral("               case when nvl(i.expedido, 0) = 1 and nvl(i.modo_embarque, ' ') <> 'b'"),
        QStringLiteral("                      then decode(nvl(i.quantidade_peso, 0), 0, i.quantidade, i.quantidade_peso)"),
        QStringLiteral("                    when i.tipo_unidade_medida = 'u' then i.quantidade * nvl(i.peso_medio_estoque, nvl(pr.peso_liquido, 0))"),
        QStringLiteral("                    else nvl(i.quantidade, 0) end peso"),
        QStringLiteral("          from korvel_ven.item_pedido i, korvel_ven.pedido p, korvel_ven.produto pr"),
        QStringLiteral("         where p.sequencial_pedido = i.sequencial_pedido"),
        QStringLiteral("           and pr.codigo_produto (+) = i.codigo_produto"),
        QStringLiteral("           and (p.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)"),
        QStringLiteral("           and i.sequencial_pedido = :sequencial_pedido)"),
        QStringLiteral(" group by codigo_produto"),
        QStringLiteral(" order by codigo_produto")});

    // The equipment with its fleet type and owner. The type carries the heaviest tare of its
    // vehicles; the vehicle its own.
    Q_TipoVeiculo = consultaRavex(this, QStringLiteral("Q_TipoVeiculo"), {
        QStringLiteral("select pr.cnpj_cpf, pr.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoveiculoid,"),
        QStringLiteral("       e.numero_patrimonio frota, e.numero_placa, tf.capacidade_kg peso, tf.capacidade_m3 cubagem,"),
        QStringLiteral("       (select max(e2.tara_kg) from korvel_fro.equipamento e2 where e2.codigo_tipo = e.codigo_tipo) tara,"),
        QStringLiteral("       tf.codigo_tipo, pr.descricao nome, pr.codigo_proprietario, tf.id_integracao_ravex"),
        QStringLiteral("  from korvel_fro.v_equipamento e, korvel_fro.tipo_frota tf, korvel_fro.proprietario pr"),
        QStringLiteral(" where tf.codigo_tipo = e.codigo_tipo"),
        QStringLiteral("   and pr.codigo_proprietario = e.codigo_proprietario"),
        QStringLiteral("   and e.codigo_equipamento = :codigo_equipamento")});

    // Unlike Q_TipoVeiculo, the tare is the vehicle's own. The decode maps tipo_rodado 2 and 5 to
    // 2, and any other value, null included, to 3.
    Q_Veiculo = consultaRavex(this, QStringLiteral("Q_Veiculo"), {
        QStringLiteral("select pr.cnpj_cpf, pr.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoveiculoid,"),
        QStringLiteral("       e.numero_patrimonio frota, e.numero_placa placa, tf.capacidade_kg peso, tf.capacidade_m3 cubagem,"),
        QStringLiteral("       e.tara_kg tara, decode(e.tipo_rodado, 2, 2, 5, 2, 3) tipo_rodado, pr.codigo_proprietario,"),
        QStringLiteral("       pr.id_integracao_ravex, e.codigo_equipamento, e.id_integracao_ravex equipamentoid"),
        QStringLiteral("  from korvel_fro.v_equipamento e, korvel_fro.tipo_frota tf, korvel_fro.proprietario pr"),
        QStringLiteral(" where tf.codigo_tipo = e.codigo_tipo"),
        QStringLiteral("   and pr.codigo_proprietario = e.codigo_proprietario"),
        QStringLiteral("   and e.codigo_equipamento = :codigo_equipamento")});

    // What was recorded for one order, oldest id first. An order without records gives an empty
    // result.
    Q_PedidoIntegracao = consultaRavex(this, QStringLiteral("Q_PedidoIntegracao"), {
        QStringLiteral("select pi.id_pedido_integracao, pi.situacao_integracao"),
        QStringLiteral("  from korvel_ven.pedido_integracao pi"),
        QStringLiteral(" where pi.sequencial_pedido = :sequencial_pedido"),
        QStringLiteral(" order by pi.id_pedido_integracao")});
}

// Reopens the group of queries a process works on, which also refreshes ids stored since the last
// opening. Each query is then on its first row again. A name other than the two below opens
// nothing.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const QString& AProcesso)
{
    // For any other layout the queries stay as they are, so callers cannot count on a reopening
    // there.
    if (layout() != QLatin1String("X"))
        return;
    if (AProcesso == QLatin1String("EnviaPedidoRavex")) {
        // The order comes first because its customer code is the parameter of the next query. That
        // code is the receiving customer when the order has one.
        abre(Q_Pedido, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
        // Without an order a null is bound. No code equals null in SQL, so the customer query
        // comes back empty and the two members below become 0.
        abre(Q_ValidaClienteRavex, {{"codigo_cliente", Q_Pedido->IsEmpty() ? Variant() : Q_Pedido->FieldByName(QStringLiteral("codigo_cliente"))->Value()}});
        vCodigoCliente = Q_ValidaClienteRavex->IsEmpty() ? 0 : Q_ValidaClienteRavex->FieldByName(QStringLiteral("codigo_cliente"))->AsFloat();
        vSequencialTipoCliente =
            Q_ValidaClienteRavex->IsEmpty() ? 0 : Q_ValidaClienteRavex->FieldByName(QStringLiteral("sequencial_tipo_cliente"))->AsFloat();
    } else if (AProcesso == QLatin1String("MonitoramentoRavex")) {
        // The three queries share the same parameters. The lines of an NF-e are not opened here,
        // because their query also needs one id_nota_fiscal and is opened per NF-e.
        const std::vector<std::pair<const char*, Variant>> romaneio = {{"sequencial_romaneio", vSequencialRomaneio},
                                                                       {"codigo_empresa", vCodigoEmpresa}};
        abre(Q_ViagemFaturada, romaneio);
        abre(Q_Entregas, romaneio);
        abre(Q_NotasFiscais, romaneio);
    }
}

// --- billed trip -----------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(const QString& ARecurso, double AIdAPI)
{
    // Asks Ravex for the trip under the romaneio's own number. The send goes on whether or not it
    // is found, so the answer serves the progress lines and the log. Whether the trip must be sent
    // is decided later by the id kept in the database. Q_ViagemFaturada must already be open.
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("localizarViagemFaturadaIdentificador");
    m.progresso = QStringLiteral("Localizando Viagem Faturada");
    m.verificacao = TMembroRavex::Verificacao::sinaliza;
    // Read once and copied into the callbacks, so the address and the log key agree even if the
    // query is moved or reopened in between.
    const QString identificador = campo(Q_ViagemFaturada, "identificador");
    m.endereco = [identificador](const QString& url) { return seguidoDe(url, identificador); };
    m.metodo = QStringLiteral("GET");
    m.sucesso = [this](const TResposta&) { exibirLog(QStringLiteral("Viagem Faturada encontrada"), kVerde); };
    m.identificador = QStringLiteral("Localiza Viagem Faturada");
    m.chave = [identificador](const TResposta&) { return identificador; };
    m.recusa = TMembroRavex::Recusa::propria;
    // Not finding the trip is an expected answer before the first send. It returns true and leaves
    // vErro alone, so sequenciaViagemFaturada continues.
    m.recusaPropria = [this](const TResposta&) {
        exibirLog(QStringLiteral("Viagem Faturada não encontrada"), destaque());
        return true;
    };
    m.pendente = QStringLiteral("Localiza Viagem Faturada Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - ");
    m.fim = TMembroRavex::Fim::retornaErro;
    return membroRavex(m, AIdAPI);
}

// Builds the trip from the current row of Q_ViagemFaturada and stores the id Ravex returns on the
// romaneio. A refusal returns true with vErro set, so the caller needs both to know whether the
// trip went out.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(const QString& ARecurso, double AIdAPI)
{
    // Read once so that the start and the end are exactly one day apart: a TDateTime counts in
    // days, so agora + 1 is the same time tomorrow. The query's own departure dates are not used
    // in the body.
    const korvel::TDateTime agora = U_Rotinas_BD::RetornaDataServidor();
    const TQuery* q = Q_ViagemFaturada;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("identificador"), texto(q, "identificador"));
    corpo.Add(QStringLiteral("estimativaInicio"), QJsonValue(dataHora(agora)));
    corpo.Add(QStringLiteral("estimativaFim"), QJsonValue(dataHora(agora + 1)));
    corpo.Add(QStringLiteral("temperaturaMinima"), texto(q, "temperaturaminima"));
    corpo.Add(QStringLiteral("temperaturaMaxima"), texto(q, "temperaturamaxima"));
    corpo.Add(QStringLiteral("produto"), QJsonValue(QString()));
    corpo.Add(QStringLiteral("observacoes"), QJsonValue(QString()));
    corpo.Add(QStringLiteral("tipo"), texto(q, "tipo"));
    // Weights and value go through decimal because their text may carry a comma. Ids and counts
    // use texto and travel as strings too.
    corpo.Add(QStringLiteral("pesoBrutoTotal"), decimal(q, "pesobrutototal"));
    corpo.Add(QStringLiteral("pesoLiquidoTotal"), decimal(q, "pesoliquidototal"));
    corpo.Add(QStringLiteral("valor"), decimal(q, "valor"));
    corpo.Add(QStringLiteral("numeroOrdemCarregamento"), QJsonValue(QString()));
    corpo.Add(QStringLiteral("kmEstimado"), texto(q, "kmestimado"));
    corpo.Add(QStringLiteral("quantidadeCaixas"), texto(q, "quantidadecaixas"));
    // Sent as a JSON boolean. The query has a column for it, but this fixed value is what goes
    // out.
    corpo.Add(QStringLiteral("possuiOrdemEspecial"), QJsonValue(false));
    corpo.Add(QStringLiteral("divisaoEmpresarial"), texto(q, "divisaoempresarial"));
    corpo.Add(QStringLiteral("computarIndicador"), QJsonValue(true));
    corpo.Add(QStringLiteral("origemId"), texto(q, "origemid"));
    corpo.Add(QStringLiteral("destinoId"), texto(q, "destinoid"));
    corpo.Add(QStringLiteral("tabelaFreteId"), texto(q, "tabelafreteid"));
    corpo.Add(QStringLiteral("motoristaId"), texto(q, "motoristaid"));
    corpo.Add(QStringLiteral("embarcadorId"), texto(q, "id_embarcador_ravex"));
    corpo.Add(QStringLiteral("unidadeId"), texto(q, "unidadeid"));
    corpo.Add(QStringLiteral("cooperativaId"), texto(q, "cooperativaid"));
    corpo.Add(QStringLiteral("transportadoraId"), texto(q, "transportadoraid"));
    corpo.Add(QStringLiteral("veiculoId"), texto(q, "veiculoid"));
    corpo.Add(QStringLiteral("viagemPlanejadaId"), texto(q, "viagemplanejadaid"));
    corpo.Add(QStringLiteral("projetoId"), texto(q, "projetoid"));

    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarViagemFaturada");
    m.progresso = QStringLiteral("Enviando Viagem Faturada");
    m.verificacao = TMembroRavex::Verificacao::sinaliza;
    m.corpo = corpo.ToJson();
    // The reply's data member is the new trip's id. Once stored, id_monitoramento is no longer '0'
    // on the next opening, and a later send skips this step. Q_ViagemFaturada itself still shows
    // the old value until it is reopened.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_ven.romaneio"), QStringLiteral("id_viagem_monitoramento"), QStringLiteral("sequencial_romaneio"),
                vSequencialRomaneio, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Viagem Faturada enviada com sucesso"), kVerde);
    };
    m.identificador = QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído");
    // An explicit empty key. Leaving the callback out would log the romaneio's number instead.
    m.chave = [](const TResposta&) { return QString(); };
    m.recusa = TMembroRavex::Recusa::vermelho;
    m.pendente = QStringLiteral("Envio de Viagem Faturada Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - ");
    m.cauda = kCaudaVerique;
    m.fim = TMembroRavex::Fim::retornaErro;
    return membroRavex(m, AIdAPI);
}

// Cancels the trip at the provider first and clears the stored ids only after it agrees. If the
// call is refused or fails at the provider, the ids stay and the cancel can be tried again. It
// opens the trip query itself, so it does not depend on an earlier send.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(const QString& ARecurso, double AIdAPI)
{
    abre(Q_ViagemFaturada, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("cancelarViagemFaturada");
    m.progresso = QStringLiteral("Cancelando Viagem Faturada");
    // Taken before the call, because the success callback clears the column and reopens the query.
    const QString viagem = campo(Q_ViagemFaturada, "id_monitoramento");
    m.endereco = [viagem](const QString& url) { return substitui(url, QStringLiteral(":id_viagem_monitoramento"), viagem); };
    m.metodo = QStringLiteral("PUT");
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("motivoId"), QJsonValue(20020));
    m.corpo = corpo.ToJson();
    // Goes down from the trip to its deliveries, NF-e and their lines. The walks stay on course
    // because gravaId writes through a query of its own.
    m.sucesso = [this](const TResposta&) {
        // Every id of the trip goes back to null, so that a later send starts from the beginning.
        gravaId(QStringLiteral("korvel_ven.romaneio"), QStringLiteral("id_viagem_monitoramento"), QStringLiteral("sequencial_romaneio"),
                vSequencialRomaneio, Variant());
        // Opens the deliveries and the NF-e that the loops below walk through.
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
            // The loops reuse the form's current-row members, so after a cancel these hold the
            // last order, NF-e and line visited.
            vSequencialPedido = Q_Entregas->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat();
            gravaId(QStringLiteral("korvel_ven.pedido"), QStringLiteral("id_entrega_monitoramento"), QStringLiteral("sequencial_pedido"),
                    vSequencialPedido, Variant());
        }
        for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
            vSequencialNota = Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
            gravaId(QStringLiteral("korvel_nfe.nota_fiscal"), QStringLiteral("id_integracao_monitoramento"), QStringLiteral("id_nota_fiscal"),
                    vSequencialNota, Variant());
            // The lines depend on the NF-e, so their query is reopened for each one with its id.
            abre(Q_ItensNotasFiscais,
                 {{"id_nota_fiscal", vSequencialNota}, {"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
            for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
                vSequencialItemNota = Q_ItensNotasFiscais->FieldByName(QStringLiteral("id_item_nota"))->AsFloat();
                gravaId(QStringLiteral("korvel_nfe.item_nota"), QStringLiteral("id_integracao_monitoramento"), QStringLiteral("id_item_nota"),
                        vSequencialItemNota, Variant());
            }
        }
        exibirLog(QStringLiteral("Viagem Faturada cancelada com sucesso"), kVerde);
    };
    m.identificador = QStringLiteral("Cancelamento Viagem Faturada Concluído");
    m.chave = [](const TResposta&) { return QString(); };
    // Any refusal is shown: the clerk must see that nothing was cancelled.
    m.recusa = TMembroRavex::Recusa::propria;
    // An empty reply would show a blank line, so the HTTP status is shown in its place. The true
    // result means the call was answered, not that the trip was cancelled. The stored ids are
    // kept.
    m.recusaPropria = [this](const TResposta& r) {
        exibirLog(r.texto.isEmpty() ? QStringLiteral("Viagem Faturada não cancelada (HTTP %1)").arg(r.status) : r.texto, kVermelho);
        return true;
    };
    m.pendente = QStringLiteral("Cancelamento da Viagem Faturada Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - ");
    m.cauda = kCaudaVerique;
    m.fim = TMembroRavex::Fim::retorna;
    // Empty means the query gave no row, and "0" that the romaneio has no trip id. Either way the
    // address would name no trip, so no cancel request is sent.
    if (viagem.isEmpty() || viagem == QLatin1String("0")) {
        // A trip never sent has nothing to cancel at the provider.
        consultaRecurso(ARecurso, AIdAPI, m.literal);
        exibirLog(QStringLiteral("Viagem não está integrada com Ravex"), destaque());
        return true;
    }
    return membroRavex(m, AIdAPI);
}

// Looks for the delivery of the current Q_Entregas row within the trip. As with the trip, "not
// found" returns true and lets the send go on. The caller shows the progress line, since it knows
// the order's number.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(const QString& ARecurso, double AIdAPI)
{
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("localizarEntrega");
    m.verificacao = TMembroRavex::Verificacao::sinaliza;
    const QString viagem = campo(Q_ViagemFaturada, "id_monitoramento");
    // The marker for the order is filled with the customer's Ravex id, the same value
    // enviarEntrega sends as pontoReferenciaId.
    const QString ponto = campo(Q_Entregas, "pontoreferenciaid");
    m.endereco = [viagem, ponto](const QString& url) {
        // The order of the two replacements does not matter: encoding turns a colon in a value
        // into %3A, so a filled-in value cannot form another marker.
        return substitui(substitui(url, QStringLiteral(":id_viagem_monitoramento"), viagem), QStringLiteral(":id_integracao_ravex_pedido"),
                         ponto);
    };
    m.metodo = QStringLiteral("GET");
    m.sucesso = [this](const TResposta&) { exibirLog(QStringLiteral("Entrega encontrada"), kVerde); };
    m.identificador = QStringLiteral("Localiza Entrega");
    // The log key is the romaneio's number and not the order's, so the searches of one trip share
    // a key.
    const QString identificador = campo(Q_ViagemFaturada, "identificador");
    m.chave = [identificador](const TResposta&) { return identificador; };
    m.recusa = TMembroRavex::Recusa::propria;
    m.recusaPropria = [this](const TResposta&) {
        exibirLog(QStringLiteral("Entrega não encontrada"), destaque());
        return true;
    };
    m.pendente = QStringLiteral("Localiza Entrega Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Localiza Entrega - ");
    m.fim = TMembroRavex::Fim::retornaErro;
    return membroRavex(m, AIdAPI);
}

// Sends the delivery on the current row of Q_Entregas. vSequencialPedido must already hold that
// row's order, because the returned id is stored under it and the log uses it as key. The trip's
// id must be in Q_ViagemFaturada, which means reopening it after the trip was sent.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(const QString& ARecurso, double AIdAPI)
{
    const TQuery* q = Q_Entregas;
    TJsonObjeto corpo;
    // The query numbers its rows after sorting by loading order descending. With three orders
    // loaded as 1, 2 and 3, the one loaded third gets sequence 1, so it is delivered first.
    corpo.Add(QStringLiteral("sequencia"), texto(q, "sequencia"));
    corpo.Add(QStringLiteral("quantidadeEstimadaNotasFiscais"), texto(q, "quantidadeestimadanotasfiscais"));
    // Coordinates travel with a decimal point whatever the workstation writes.
    corpo.Add(QStringLiteral("latitude"), decimal(q, "latitude"));
    corpo.Add(QStringLiteral("longitude"), decimal(q, "longitude"));
    // Written as a JSON null, which differs from the empty string that dataHora gives for a
    // missing date.
    corpo.Add(QStringLiteral("dataEstimadaInicioEntrega"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("dataEstimadaFimEntrega"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("pesoBruto"), decimal(q, "peso_bruto"));
    corpo.Add(QStringLiteral("pesoLiquido"), decimal(q, "peso_liquido"));
    corpo.Add(QStringLiteral("cubagem"), QJsonValue(0));
    corpo.Add(QStringLiteral("tipoCliente"), texto(q, "tipocliente"));
    corpo.Add(QStringLiteral("cidade"), texto(q, "cidade"));
    corpo.Add(QStringLiteral("bairro"), texto(q, "bairro"));
    corpo.Add(QStringLiteral("pontoReferenciaId"), texto(q, "pontoreferenciaid"));
    corpo.Add(QStringLiteral("agendamentoDataHora"), QJsonValue(QJsonValue::Null));

    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarEntrega");
    m.verificacao = TMembroRavex::Verificacao::sinaliza;
    // Copied from the trip row before the call. If it were still "0", the delivery would be
    // addressed to a trip that does not exist.
    const QString viagem = campo(Q_ViagemFaturada, "id_monitoramento");
    m.endereco = [viagem](const QString& url) { return substitui(url, QStringLiteral(":id_viagem_monitoramento"), viagem); };
    m.corpo = corpo.ToJson();
    // Keeps the delivery's id on the order. Q_NotasFiscais reads the same column for the address
    // of the order's NF-e, so those cannot be sent properly before this is stored.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_ven.pedido"), QStringLiteral("id_entrega_monitoramento"), QStringLiteral("sequencial_pedido"),
                vSequencialPedido, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Entrega enviada com sucesso"), kVerde);
    };
    m.identificador = QStringLiteral("Confirmação de Envio de Entrega Concluído");
    m.chave = [this](const TResposta&) { return numero(vSequencialPedido); };
    m.recusa = TMembroRavex::Recusa::vermelho;
    m.pendente = QStringLiteral("Envio de Entrega Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio de Entrega - ");
    m.cauda = kCaudaVerique;
    // Failure and refusal both set vErro, and the send tests it after this call to stop before the
    // next delivery.
    m.fim = TMembroRavex::Fim::retornaErro;
    return membroRavex(m, AIdAPI);
}

// Puts Q_NotasFiscais back on the NF-e in vSequencialNota. It is needed after each reopening,
// since the senders read the body and the address from the current row.
void TF_IntegracaoMonitoramentoViagens::posicionaNota()
{
    if (!Q_NotasFiscais->Active())
        return;
    for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next())
        if (Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat() == vSequencialNota)
            return;
    // With no match the first row becomes current, so the caller does not stay past the end. The
    // row is then not the one in vSequencialNota.
    Q_NotasFiscais->First();
}

namespace {

// An NF-e and its lines go under the trip and the delivery of the NF-e's own order.
QString enderecoDaNota(QString url, const TQuery* notas)
{
    // Markers that are absent change nothing, so one function serves the address of an NF-e and
    // that of its lines. The ids come from the NF-e row, which carries the trip and delivery ids
    // read when Q_NotasFiscais was last opened.
    url = substitui(url, QStringLiteral(":id_viagem_monitoramento"), campo(notas, "id_viagem_monitoramento"));
    // Despite its alias, numeropedido holds the delivery's Ravex id, taken from the order's
    // id_entrega_monitoramento.
    url = substitui(url, QStringLiteral(":id_entrega_monitoramento"), campo(notas, "numeropedido"));
    return substitui(url, QStringLiteral(":id_integracao_monitoramento_nota"), campo(notas, "id_monitoramento_nota"));
}

} // namespace

// Sends the NF-e on the current row of Q_NotasFiscais and then its lines. The caller must have set
// vSequencialNota and placed the query on that NF-e, since the body comes from the row and the
// returned id is stored under the member.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(const QString& ARecurso, double AIdAPI)
{
    const TQuery* q = Q_NotasFiscais;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("sequencia"), texto(q, "sequencia"));
    corpo.Add(QStringLiteral("numero"), texto(q, "numero"));
    corpo.Add(QStringLiteral("serie"), texto(q, "serie"));
    corpo.Add(QStringLiteral("tipoOperacao"), texto(q, "tipoocorrencia"));
    corpo.Add(QStringLiteral("estimativaInicio"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("estimativaFim"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("pesoBruto"), decimal(q, "pesobruto"));
    corpo.Add(QStringLiteral("pesoLiquido"), decimal(q, "pesoliquido"));
    corpo.Add(QStringLiteral("cubagem"), QJsonValue(0));
    corpo.Add(QStringLiteral("valor"), decimal(q, "valor"));
    corpo.Add(QStringLiteral("quantidadeCaixas"), decimal(q, "quantidadecaixas"));
    corpo.Add(QStringLiteral("observacoes"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("numeroOrdem"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("ordemEspecial"), QJsonValue(false));
    // The three CT-e members go together or not at all. An NF-e without an authorised CT-e leaves
    // them out, where empty strings would look like a CT-e with no number.
    if (!nulo(q, "numerocte")) {
        corpo.Add(QStringLiteral("numeroCte"), texto(q, "numerocte"));
        corpo.Add(QStringLiteral("dataEmissaoCte"), dataHora(q, "dataemissaocte"));
        corpo.Add(QStringLiteral("valorCte"), decimal(q, "valorcte"));
    }
    corpo.Add(QStringLiteral("remetenteId"), texto(q, "remetendeid"));
    corpo.Add(QStringLiteral("quantidadeEstimadaItens"), decimal(q, "quantidadeestimadaitens"));
    corpo.Add(QStringLiteral("gerenteId"), QJsonValue(0));
    corpo.Add(QStringLiteral("supervisorId"), QJsonValue(0));
    corpo.Add(QStringLiteral("vendedorId"), QJsonValue(0));
    // The same alias as in the address: the value sent is the delivery's Ravex id, not the
    // company's order number.
    corpo.Add(QStringLiteral("numeroPedido"), texto(q, "numeropedido"));

    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarNotasFiscais");
    // Holds the query and not a copy of the ids, so it reads the row that is current when the call
    // is made. That is before depois reopens the query.
    m.endereco = [q](const QString& url) { return enderecoDaNota(url, q); };
    m.corpo = corpo.ToJson();
    // Stores the id under vSequencialNota. The open row does not show it yet, which is why depois
    // reopens the queries before sending the lines.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_nfe.nota_fiscal"), QStringLiteral("id_integracao_monitoramento"), QStringLiteral("id_nota_fiscal"),
                vSequencialNota, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Nota Fiscal enviada com sucesso"), kVerde);
    };
    m.identificador = QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído");
    m.chave = [this](const TResposta&) { return numero(vSequencialNota); };
    // The lines' address needs the id that was just stored, so the steps have a fixed order:
    // reopen to read it, return to this NF-e, then send the lines. Without posicionaNota the lines
    // would go under the first NF-e of the romaneio.
    m.depois = [this, AIdAPI](const TResposta&) {
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        posicionaNota();
        exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"), kPreto);
        enviaItensNota(AIdAPI);
        // The queries stand on their first rows again.
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        return true;
    };
    // A refused NF-e is raised into the handler, which shows the failure and returns false. The
    // trip's send then stops at this NF-e and its lines are not attempted.
    m.recusa = TMembroRavex::Recusa::aborta;
    m.pendente = QStringLiteral("Envio de Notas Fiscais Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - ");
    m.cauda = kCaudaVerique;
    m.fim = TMembroRavex::Fim::retorna;
    return membroRavex(m, AIdAPI);
}

// Sends the lines that have no Ravex id yet, so it serves both a new NF-e and one whose lines were
// left incomplete by an earlier send. Q_NotasFiscais must stand on the same NF-e as
// vSequencialNota, because the lines take their address from it. It returns true when there are no
// lines.
bool TF_IntegracaoMonitoramentoViagens::enviaItensNota(double AIdAPI)
{
    abre(Q_ItensNotasFiscais, {{"id_nota_fiscal", vSequencialNota}, {"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
        const QString item = campo(Q_ItensNotasFiscais, "id_item_nota");
        // The stored id marks a line as sent. Skipping it keeps a repeated send from creating the
        // line twice.
        if (nulo(Q_ItensNotasFiscais, "id_integracao_monitoramento")) {
            // Set before the call because the success callback stores the new id under this member
            // and the log uses it as key.
            vSequencialItemNota = Q_ItensNotasFiscais->FieldByName(QStringLiteral("id_item_nota"))->AsFloat();
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, kPreto);
            // A failed call ends the walk. A refused line returns true, so the next line is still
            // tried, and the refused one keeps its null id and comes up again on the next send.
            if (!enviarItensNotasFiscais(QStringLiteral("enviarItensNotasFiscais"), AIdAPI))
                return false;
        } else {
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"), destaque());
        }
    }
    return true;
}

// Sends the line on the current row of Q_ItensNotasFiscais. The body is read from the lines' query
// and the address from the NF-e's, so both must be on matching rows. vSequencialItemNota must name
// the same line.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(const QString& ARecurso, double AIdAPI)
{
    const TQuery* q = Q_ItensNotasFiscais;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("sequencia"), texto(q, "sequencia"));
    corpo.Add(QStringLiteral("referenciaItem"), texto(q, "referenciaitem"));
    corpo.Add(QStringLiteral("descricaoItem"), texto(q, "descricaoitem"));
    corpo.Add(QStringLiteral("unidade"), texto(q, "unidade"));
    corpo.Add(QStringLiteral("valorUnitario"), decimal(q, "valorunitario"));
    corpo.Add(QStringLiteral("quantidade"), decimal(q, "quantidade"));
    // The query has already worked out the weight: 12 of a product measured in KG weigh 12, while
    // 10 units of a product with a gross weight of 2.5 weigh 25.
    corpo.Add(QStringLiteral("pesoBruto"), decimal(q, "pesobruto"));
    corpo.Add(QStringLiteral("pesoLiquido"), decimal(q, "pesoliquido"));
    corpo.Add(QStringLiteral("prioridade"), texto(q, "prioridade"));
    corpo.Add(QStringLiteral("validoAte"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("dataFabricacao"), QJsonValue(QJsonValue::Null));
    corpo.Add(QStringLiteral("produtoId"), texto(q, "produtoid"));

    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarItensNotasFiscais");
    const TQuery* notas = Q_NotasFiscais;
    m.endereco = [notas](const QString& url) { return enderecoDaNota(url, notas); };
    m.corpo = corpo.ToJson();
    // Writing the id through gravaId leaves Q_ItensNotasFiscais on its row, so the walk in
    // enviaItensNota continues from there.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_nfe.item_nota"), QStringLiteral("id_integracao_monitoramento"), QStringLiteral("id_item_nota"),
                vSequencialItemNota, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Envio Itens da Nota Fiscal Concluído");
    m.chave = [this](const TResposta&) { return numero(vSequencialItemNota); };
    m.recusa = TMembroRavex::Recusa::propria;
    // Shows the reply without setting vErro, so a line that Ravex refuses does not hold back the
    // other lines.
    m.recusaPropria = [this](const TResposta& r) {
        exibirLog(r.texto, kVermelho);
        return true;
    };
    m.pendente = QStringLiteral("Envio de Itens da Nota Fiscal Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ");
    m.cauda = kCaudaVerique;
    m.fim = TMembroRavex::Fim::retorna;
    return membroRavex(m, AIdAPI);
}

// --- the send of a billed trip ---------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::sequenciaViagemFaturada(double AIdAPI)
{
    // Sends the trip, its deliveries, then each NF-e with its lines. The order is fixed because
    // each level is addressed with the id of the one above it. A step that fails returns early and
    // keeps the ids stored so far, so running it again carries on from the first row without an
    // id.
    abre(Q_ViagemFaturada, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    // The query itself leaves out cancelled, transshipment and returned romaneios, so an empty
    // result is the refusal that the message explains.
    if (Q_ViagemFaturada->IsEmpty()) {
        exibirLog(QStringLiteral("Atenção! Romaneio ") + romaneioTexto()
                      + QStringLiteral(" não pode ser enviado como Viagem Faturada: cancelado, de transbordo ou com nota devolvida."),
                  kVermelho);
        return;
    }
    if (!localizarViagemFaturadaIdentificador(QStringLiteral("localizarViagemFaturadaIdentificador"), AIdAPI))
        return;
    // The stored id decides whether the trip is sent, not the search above. The query turns a null
    // id into "0".
    const QString viagem = campo(Q_ViagemFaturada, "id_monitoramento");
    if (viagem == QLatin1String("0")) {
        if (!enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), AIdAPI))
            return;
    } else {
        exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), destaque());
    }
    // A refused trip returns true from enviarViagemFaturada, so this test is what stops the
    // deliveries. Nothing here clears vErro: one left set from before also ends the send at this
    // point.
    if (vErro)
        return;

    // Reopened so that Q_ViagemFaturada shows the trip id just stored, which the deliveries'
    // addresses need.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
        // Must come before the calls below: enviarEntrega stores the returned id under this
        // member.
        vSequencialPedido = Q_Entregas->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat();
        const QString pedido = numero(vSequencialPedido);
        exibirLog(QStringLiteral("Localizando Entrega: ") + pedido, kPreto);
        // The search is made for each delivery, including those already sent. A false result here
        // means that the call failed, not that the delivery was not found.
        if (!localizarEntrega(QStringLiteral("localizarEntrega"), AIdAPI))
            return;
        // A refused call leaves the rest of the trip for the next send.
        if (vErro)
            return;
        exibirLog(QStringLiteral("Enviando Entrega"), kPreto);
        // Reads the id as it was when the queries were opened before the loop. That is enough,
        // because each order has a single row and is visited once.
        if (!nulo(Q_Entregas, "id_entrega_monitoramento")) {
            exibirLog(vSequencialPedido == 0 ? QStringLiteral("Entrega já está integrado com Ravex")
                                             : QStringLiteral("Entrega do pedido: ") + pedido + QStringLiteral(" já está integrado com Ravex"),
                      destaque());
            continue;
        }
        exibirLog(QStringLiteral("Entrega do pedido: ") + pedido, kPreto);
        // Both tests are needed, since a refusal returns true with vErro set. Deliveries sent
        // before this one keep their ids and are skipped next time.
        if (!enviarEntrega(QStringLiteral("enviarEntregas"), AIdAPI) || vErro)
            return;
    }

    // Reopened again because the NF-e rows carry the delivery ids that the loop above has just
    // stored. With the old rows their addresses would lack the delivery.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Enviando Notas Fiscais"), kPreto);
    // The send of an NF-e reopens the queries; the walk goes by the NF-e it read first.
    QList<double> notas;
    // The ids are copied out because a reopening inside the loop would send a walk on the query
    // itself back to the first row, again and again.
    for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next())
        notas << Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
    for (const double nota : notas) {
        // Set before posicionaNota, which looks for this very id. The lines' query takes it as a
        // parameter too.
        vSequencialNota = nota;
        posicionaNota();
        const QString documento = QStringLiteral("Nota Fiscal Documento: ") + campo(Q_NotasFiscais, "numero") + QStringLiteral(" Série: ")
                                  + campo(Q_NotasFiscais, "serie");
        if (nulo(Q_NotasFiscais, "id_monitoramento_nota")) {
            exibirLog(documento, kPreto);
            if (!enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), AIdAPI))
                return;
            // The lines were already handled inside enviarNotasFiscais, so the check for pending
            // ones below is left to NF-e sent earlier.
            continue;
        }
        exibirLog(documento + QStringLiteral(" já está integrado com Ravex"), destaque());
        exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), kPreto);
        // An NF-e can have its id while some of its lines do not, when an earlier send stopped
        // halfway. This picks up the missing lines without sending the NF-e again.
        if (!enviaItensNota(AIdAPI))
            return;
    }
    exibirLog(QStringLiteral("Notas Fiscal Concluída"), kVerde);
}

} // namespace U_IntegracaoMonitoramentoViagens
