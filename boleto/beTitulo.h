#pragma once
// The boleto title and its parties, the bank of an account, the engine's enumerations and field
// formatter, and the dispatch of bank operations by class name. No database, no configuration:
// everything comes in through the title's values.
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"

#include <QDate>
#include <QObject>
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace korvel {

class TbeCobCodBar;
class TbeCobranca;

enum TTipoInscricao : std::uint8_t { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento : std::uint8_t { adSim, adNao };
enum TImprimeComprovanteEntrega : std::uint8_t { aSim, aNao };
enum TImprimeFichaRegistro : std::uint8_t { tSim, tNao };
enum TEmissaoBoleto : std::uint8_t { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TEspecieDocumento : std::uint8_t {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
    edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
    edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
    edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
    edWarrant
};
enum TTipoOcorrencia : std::uint8_t {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias, toRetornoRegistroConfirmado, toRetornoRegistroRecusado,
    toRetornoComandoRecusado, toRetornoLiquidado, toRetornoLiquidadoEmCartorio,
    toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro,
    toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado, toRetornoBaixadoPorDevolucao,
    toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto, toRetornoRecebimentoInstrucaoBaixar,
    toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa, toRetornoRecebimentoInstrucaoProtestar,
    toRetornoProtestado, toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio, toRetornoRecebimentoInstrucaoDispensarJuros,
    toRetornoJurosDispensados, toRetornoManutencaoTituloVencido,
    toRetornoRecebimentoInstrucaoAlterarTipoCobranca, toRetornoTipoCobrancaAlterado,
    toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto, toRetornoDebitoCustasAntecipadas,
    toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital, toRetornoProtestoOuSustacaoEstornado,
    toRetornoDebitoTarifas, toRetornoAcertoDepositaria, toRetornoOutrasOcorrencias
};
enum TLayoutArquivo : std::uint8_t { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento : std::uint8_t { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

// Values that titles share: a copy shares them, and the first change through one holder gives it
// values of its own. A return of a million titles holds its cedente and empty parties once.
template <class T>
class TParte {
public:
    TParte() = default;
    TParte(const TParte& outra) noexcept : p_(outra.p_)
    {
        if (p_)
            p_->usos.fetch_add(1, std::memory_order_relaxed);
    }
    TParte(TParte&& outra) noexcept : p_(std::exchange(outra.p_, nullptr)) {}
    TParte& operator=(const TParte& outra) noexcept
    {
        TParte(outra).Trocar(*this);
        return *this;
    }
    TParte& operator=(TParte&& outra) noexcept
    {
        TParte(std::move(outra)).Trocar(*this);
        return *this;
    }
    ~TParte() { Soltar(); }

    const T* operator->() const { return &Valor(); }
    const T& operator*() const { return *operator->(); }
    T* operator->() { return &Proprio(); }
    T& operator*() { return Proprio(); }
    operator const T&() const { return **this; }  // NOLINT: read where a party is expected
    operator T&() { return Proprio(); }            // NOLINT: changed where a party is expected
    // Takes the values of v; the current ones, and whoever shares them, stay when they are equal.
    void Definir(const T& v)
    {
        if (!(Valor() == v))
            Tomar(new TNo(v));
    }
    // T's own Assign (which may leave some of the target's values as they were), sharing the source's
    // values when that makes them equal.
    void Assign(const TParte& outra)
    {
        if (p_ == outra.p_)
            return;
        T r(Valor());
        r.Assign(*outra);
        if (r == *outra)
            *this = outra;
        else
            Tomar(new TNo(std::move(r)));
    }
    bool operator==(const TParte& outra) const { return p_ == outra.p_ || Valor() == *outra; }
    // Whether the values are this holder's own or shared, rather than the defaults read until a change.
    bool Tem() const { return p_ != nullptr; }

private:
    // The values with their count of holders: one pointer per holder, where a shared pointer takes two.
    struct TNo {
        TNo() = default;
        explicit TNo(const T& v) : valor(v) {}
        explicit TNo(T&& v) : valor(std::move(v)) {}
        T valor;
        std::atomic<long> usos{1};
    };
    void Trocar(TParte& outra) noexcept { std::swap(p_, outra.p_); }
    void Soltar() noexcept
    {
        if (p_ && p_->usos.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete p_;
        p_ = nullptr;
    }
    void Tomar(TNo* novo) noexcept
    {
        Soltar();
        p_ = novo;
    }
    // Read without taking values of its own, which any non-const access would do.
    const T& Valor() const { return p_ ? p_->valor : Vazio(); }
    T& Proprio()
    {
        if (!p_)
            p_ = new TNo();
        else if (p_->usos.load(std::memory_order_acquire) > 1)
            Tomar(new TNo(p_->valor));
        return p_->valor;
    }
    static const T& Vazio()
    {
        static const T vazio;
        return vazio;
    }
    TNo* p_ = nullptr;
};

// A text of a title or of its parties: held in place while it is short and every character is
// Latin-1, as bank files and most forms give it, and as a QString otherwise. A return of a million
// titles then takes no allocation for its our-numbers, own numbers and payers. Read, it is a QString.
class TTextoTitulo {
public:
    TTextoTitulo() { Curto(0); }
    TTextoTitulo(const QString& s) { Definir(QStringView(s), &s); }             // NOLINT: a text either way
    TTextoTitulo(QLatin1StringView s) { Definir(s); }                            // NOLINT
    TTextoTitulo(QAnyStringView s) { Definir(s); }                               // NOLINT
    TTextoTitulo(const char* s) : TTextoTitulo(QString::fromUtf8(s)) {}         // NOLINT
    TTextoTitulo(const TTextoTitulo& outro);
    TTextoTitulo(TTextoTitulo&& outro) noexcept;
    TTextoTitulo& operator=(const TTextoTitulo& outro);
    TTextoTitulo& operator=(TTextoTitulo&& outro) noexcept;
    // Written over in place, without a text in between.
    TTextoTitulo& operator=(const QString& s) { return Trocar(QStringView(s), &s); }
    TTextoTitulo& operator=(QLatin1StringView s) { return Trocar(s); }
    TTextoTitulo& operator=(QAnyStringView s) { return Trocar(s); }
    TTextoTitulo& operator=(const char* s) { return *this = QString::fromUtf8(s); }
    ~TTextoTitulo() { Soltar(); }

    operator QString() const { return Texto(); }   // NOLINT: read where a QString is expected
    QString Texto() const;
    qsizetype size() const { return Longo() ? Qs().size() : qsizetype(m_[kTamanho]); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    void clear() { *this = TTextoTitulo(); }
    QChar at(qsizetype i) const { return Longo() ? Qs().at(i) : QChar(QLatin1Char(char(m_[i]))); }
    QString toUpper() const { return Texto().toUpper(); }
    QString trimmed() const { return Texto().trimmed(); }
    QString left(qsizetype n) const { return Texto().left(n); }
    QString right(qsizetype n) const { return Texto().right(n); }
    QString mid(qsizetype i, qsizetype n = -1) const { return Texto().mid(i, n); }
    // The characters in place, without a copy.
    QAnyStringView Vista() const
    {
        if (Longo())
            return Qs();
        return QLatin1StringView(reinterpret_cast<const char*>(m_), m_[kTamanho]);
    }

    friend bool operator==(const TTextoTitulo& a, const TTextoTitulo& b) { return a.Vista() == b.Vista(); }
    friend bool operator==(const TTextoTitulo& a, const QString& b) { return a.Vista() == QAnyStringView(b); }
    friend bool operator==(const TTextoTitulo& a, QLatin1StringView b) { return a.Vista() == QAnyStringView(b); }
    friend bool operator==(const TTextoTitulo& a, const char* b) { return a == QString::fromUtf8(b); }

private:
    static constexpr int kCurto = 30;          // characters held in place
    static constexpr int kTamanho = 30;        // where their count is
    static constexpr int kLongo = 31;          // 1 when the text is a QString at the start
    bool Longo() const { return m_[kLongo] != 0; }
    const QString& Qs() const { return *std::launder(reinterpret_cast<const QString*>(m_)); }
    void Curto(qsizetype n)
    {
        m_[kTamanho] = static_cast<unsigned char>(n);
        m_[kLongo] = 0;
    }
    // Takes the characters of s: in place when they fit, or else as `qs` when given, or as a new QString.
    void Definir(QAnyStringView s, const QString* qs = nullptr);
    TTextoTitulo& Trocar(QAnyStringView s, const QString* qs = nullptr)
    {
        // s may be a view of the current text: a QString is let go only once the new text is taken,
        // and characters held in place are moved over themselves.
        if (Longo()) {
            TTextoTitulo novo;
            novo.Definir(s, qs);
            Soltar();
            Mover(novo);
        } else {
            Definir(s, qs);
        }
        return *this;
    }
    // Into a text that holds nothing of its own (just made, or let go).
    void Copiar(const TTextoTitulo& outro);
    void Mover(TTextoTitulo& outro) noexcept;
    void Soltar() noexcept;

    alignas(QString) unsigned char m_[32];
};
static_assert(sizeof(QString) <= 30, "a QString must leave room for the count and the kind");

// A text of fixed capacity: what does not fit is dropped on writing, like a short string.
template <int N>
class TTextoCurto {
public:
    TTextoCurto() = default;
    TTextoCurto(const QString& s) : texto_(s.left(N)) {}
    TTextoCurto& operator=(const QString& s) { texto_ = s.left(N); return *this; }
    operator QString() const { return texto_; }
    const QString& Texto() const { return texto_; }
    bool operator==(const TTextoCurto&) const = default;
private:
    QString texto_;
};
using TEstado = TTextoCurto<2>;
using TCEP = TTextoCurto<8>;

// Text of exactly the given width: cleaned to the bank files' character set, upper case, cut or filled.
QString FormatarCampo(const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento);
// The same field appended to `destino`, with no text of its own made on the way.
void AcrescentarCampo(QString& destino, const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento);
// The same field (largura >= 0) written at `out`; returns the position after it.
QChar* EscreverCampo(QChar* out, const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento);
// How many characters of the text a number field must hold: the text as the file writes it,
// trimmed, without its zeros in front.
qsizetype DigitosSignificativos(const QString& texto);
// The value laid over an edit mask ("!000\.000\.000\-00;0; "): the value holds only the mask's digits.
QString FormatarMascara(const QString& mascara, const QString& valor);

class TbeBanco {
public:
    TbeBanco() = default;
    TbeBanco(const TbeBanco&) = default;
    TbeBanco& operator=(const TbeBanco&) = default;

    const QString& Codigo() const { return codigo_; }
    // Normalized to three characters; an empty or all-zero value clears the code.
    void SetCodigo(const QString& valor);
    QString Digito() const;
    QString Nome() const;
    void Assign(const TbeBanco& ABanco);
    bool operator==(const TbeBanco&) const = default;

private:
    QString codigo_;
};

class TbeContaBancaria {
public:
    TbeContaBancaria() = default;
    TbeContaBancaria(const TbeContaBancaria&) = default;
    TbeContaBancaria& operator=(const TbeContaBancaria&) = default;
    void Assign(const TbeContaBancaria& AContaBancaria);
    bool operator==(const TbeContaBancaria&) const = default;

    TbeBanco Banco;
    QString CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    QString BancoCorrespondente;
    QString CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente, NumeroContaCorrespondente,
        DigitoContaCorrespondente;
    QString CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    QString BoletoResponsabilidade;
};

class TbeEndereco {
public:
    TbeEndereco() = default;
    TbeEndereco(const TbeEndereco&) = default;
    TbeEndereco& operator=(const TbeEndereco&) = default;
    void Assign(const TbeEndereco& AEndereco);
    bool operator==(const TbeEndereco&) const = default;

    QString Rua, Numero, Complemento, Bairro, Cidade;
    TEstado Estado;
    TCEP CEP;
    QString EMail;
};

// What a party holds that no bank return sets: held apart and made on its first change, so the payer
// in each of a return's million titles carries none of it; until then it reads as empty.
struct TbeDadosAdicionaisPessoa {
    void Assign(const TbeDadosAdicionaisPessoa& a) { *this = a; }
    bool operator==(const TbeDadosAdicionaisPessoa&) const = default;

    QString EnderecoCedente, RazaoSocial;
};

// A value, never destroyed through a pointer to its base: no table of virtual functions in the payer
// that each of a return's million titles holds in place.
class TbePessoa {
public:
    TbePessoa() = default;
    TbePessoa(const TbePessoa&) = default;
    TbePessoa& operator=(const TbePessoa&) = default;
    ~TbePessoa() = default;
    void Assign(const TbePessoa& APessoa);
    bool operator==(const TbePessoa&) const = default;

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    TTextoTitulo NumeroCPFCGC, Nome;
    TParte<TbeDadosAdicionaisPessoa> Adicionais;   // EnderecoCedente, RazaoSocial
    TParte<TbeEndereco> Endereco;
    TParte<TbeContaBancaria> ContaBancaria;
};

class TbeCedente : public TbePessoa {
public:
    void Assign(const TbeCedente& ACedente);
    bool operator==(const TbeCedente&) const = default;

    QString CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente;
    QString LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;
};

// What the remittance and the slip give a title and no bank return sets. A title holds it apart and
// makes it on its first change, so the million titles of a return carry none of it; until then it
// reads as these defaults.
struct TbeDadosRemessa {
    // DataJuliana and ChaveASBACE stay the target's.
    void Assign(const TbeDadosRemessa& a);
    bool operator==(const TbeDadosRemessa&) const = default;

    QString OcorrenciaOriginal;
    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    TParte<TbePessoa> SacadoAvalista;
    QString NumeroDocumento;
    TDateTime DataProcessamento = 0, DataDocumento = 0, DataOcorrencia = 0, DataAbatimento = 0, DataDesconto = 0,
              DataMoraJuros = 0, DataProtesto = 0, DataBaixa = 0;
    QStringList Instrucoes;   // a value: writing it copies the caller's lines
    double DescontoAbatimento = 0, ValorCobrado = 0;
    QString Parcela;
    QString DataJuliana;
    QString ChaveASBACE;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    int GeraObsevacaoPadraoVariaveis = 0;
};

// Not a QObject: a return holds a million of them, and none has an owner or signals. Only what a
// return reads is held in place; the rest is in Remessa.
class TbeTitulo {
public:
    TbeTitulo();
    TbeTitulo(const TbeTitulo&) = delete;
    TbeTitulo& operator=(const TbeTitulo&) = delete;
    virtual ~TbeTitulo();
    void Assign(const TbeTitulo& ATitulo);

    QString MotivoRejeicaoComando;
    TParte<TbeCedente> Cedente;
    TbePessoa Sacado;   // each title's own: held in place rather than as a part of its own
    TTextoTitulo SeuNumero, NossoNumero;
    QString Carteira;
    TDateTime DataVencimento = 0, DataCredito = 0;
    double ValorDocumento = 0, ValorDespesaCobranca = 0, ValorAbatimento = 0, ValorDesconto = 0,
           ValorMoraJuros = 0, ValorIOF = 0, ValorOutrasDespesas = 0, ValorOutrosCreditos = 0;
    TParte<TbeDadosRemessa> Remessa;
    // The small fields side by side, so that a return's million titles carry no padding between them.
    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    TEspecieDocumento EspecieDocumento = edRecibo;

    // The our-number check digit by the rules of the account's bank.
    QString CalcularDigitoNossoNumero() const;
    QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    // A new bar code composed from the current values; rewrites ChaveASBACE.
    std::unique_ptr<TbeCobCodBar> CodigoBarra();
    // The bank's way of showing five boleto fields; left as given when the bank has no rules.
    void FormatarBoleto(QString& AAgenciaCodigoCedente, QString& ANossoNumero, QString& ACarteira,
                        QString& AEspecieDocumento, QString& AUsoBanco) const;
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;
};

// Owns its titles: Add stores a copy, Insert and SetItem adopt the given title. The titles the list
// builds itself (Add, Acrescentar) live in blocks of its own, taken from the system with their pages
// already in place: a return of a million titles asks for a few hundred blocks rather than a million
// allocations, and does not stop on every new page it writes.
class TbeTituloList {
public:
    TbeTituloList() = default;
    TbeTituloList(const TbeTituloList&) = delete;
    TbeTituloList& operator=(const TbeTituloList&) = delete;
    ~TbeTituloList() { Clear(); }

    int Add(const TbeTitulo& ATitulo);
    // A new title built in the list's own blocks, filled by `preencher` and then appended; when
    // `preencher` throws, the title is dropped and the list stays as it was.
    template <class Preencher>
    TbeTitulo& Acrescentar(Preencher&& preencher)
    {
        // The room first: once the title is filled, appending it cannot fail.
        if (itens_.size() == itens_.capacity())
            itens_.reserve(std::max<size_t>(kItensIniciais, itens_.size() * 2));
        TbeTitulo* t = NovoNoBloco();
        try {
            preencher(*t);
        } catch (...) {
            DevolverAoBloco(t);
            throw;
        }
        itens_.push_back(TItem::DoBloco(t));
        return *t;
    }
    void Insert(int Index, TbeTitulo* ATitulo);
    int Remove(TbeTitulo* ATitulo);
    int IndexOf(const TbeTitulo* ATitulo) const;
    template <class T>
    int FindInstanceOf(bool AExact, int AStartAt) const
    {
        for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
            TbeTitulo* t = itens_[size_t(i)].get();
            if (AExact ? typeid(*t) == typeid(T) : dynamic_cast<T*>(t) != nullptr)
                return i;
        }
        return -1;
    }
    TbeTitulo* GetItem(int Index) const;
    void SetItem(int Index, TbeTitulo* ATitulo);
    TbeTitulo* operator[](int Index) const { return GetItem(Index); }
    int Count() const { return int(itens_.size()); }
    // Room for that many titles, so a reader that knows its record count grows the list once.
    void SetCapacity(int ACapacity) { itens_.reserve(size_t(std::max(ACapacity, 0))); }
    void Clear();

private:
    static constexpr size_t kItensIniciais = 16;
    // A title the list holds, one word wide: the lowest bit set for a title given to the list (it came
    // from new), clear for one of the list's blocks. The list frees it, each its own way.
    class TItem {
    public:
        static TItem DoBloco(TbeTitulo* t) { return TItem(reinterpret_cast<std::uintptr_t>(t)); }
        static TItem Adotado(TbeTitulo* t) { return TItem(reinterpret_cast<std::uintptr_t>(t) | 1U); }
        TbeTitulo* get() const { return reinterpret_cast<TbeTitulo*>(p_ & ~std::uintptr_t(1)); }
        bool Adotado() const { return (p_ & 1U) != 0; }

    private:
        explicit TItem(std::uintptr_t p) : p_(p) {}
        std::uintptr_t p_;
    };
    static_assert(alignof(TbeTitulo) >= 2, "the lowest bit of a title's address must be free");
    // A title of the blocks is destroyed there and its place given back to the list for the next
    // one; a title given to the list is deleted.
    void Descartar(TItem item) noexcept;
    struct TLiberarBloco {
        void operator()(std::byte* memoria) const;
    };
    struct TBloco {
        std::unique_ptr<std::byte, TLiberarBloco> memoria;
        size_t capacidade = 0, usados = 0;
    };
    TbeTitulo* NovoNoBloco();
    void DevolverAoBloco(TbeTitulo* t) noexcept;

    // A place freed in a block holds the next freed place, so a list that keeps removing and adding
    // titles reuses the places it has.
    std::vector<TBloco> blocos_;
    void* livre_ = nullptr;
    std::vector<TItem> itens_;
};

// The workstation's date as the bank rules see it (bank 237 with correspondent 422 reads the year).
QDate DataAtualBoleto();
// Tests set the date the rules see; an empty function restores the workstation's clock.
void DefinirRelogioBoleto(std::function<QDate()> relogio);

} // namespace korvel
