#pragma once
// Table lines that the NF-e, CT-e and MDF-e endpoints share, each endpoint expanding them under its
// own names in each table pass: the shape of the platform's reply envelopes and pages, and the
// types that two of these endpoints have alike and the cargo endpoint has not. The records they
// share with the cargo endpoint are its own table lines (CARGAS_... in WSCargas_*.def).

// A reply envelope: outcome, message code and text, date of the reply, and the payload in Objeto,
// given as the member macro's kind (O, A, E, S...) and its arguments after the member name.
#define SOAP_RETORNO(Cls, Elem, Xml, Kind, ...) \
SOAP_CLASS(Cls, Xml, KORVEL_SOAP_DC("DUV.WebService")) \
    SOAP_I(CodigoMensagem, O) \
    SOAP_S(DataRetorno, ON) \
    SOAP_S(Mensagem, ON) \
    SOAP_##Kind(Objeto, __VA_ARGS__) \
    SOAP_B(Status, O) \
SOAP_END(Cls, Elem)

// One page of a list: its records and the number of records of the whole list.
#define SOAP_PAGINACAO(Cls, Elem, Xml, Array, Item) \
SOAP_CLASS(Cls, Xml, KORVEL_SOAP_DC("DUV.WebService")) \
    SOAP_A(Itens, Array, ON, Item) \
    SOAP_I(NumeroTotalDeRegistro, O) \
SOAP_END(Cls, Elem)

// The bytes of an uploaded file, sent as one value.
#define FISCAL_StreamBody(Name) \
SOAP_ARRAY_SCALAR(Name, QByteArray, ByteStream, "StreamBody", ::korvel::net::soap::ns::kMessage, "")

// The document form that a query's reply carries with each document.
#define FISCAL_TipoDocumentoRetorno(Name) \
SOAP_ENUM(Name, "TipoDocumentoRetorno", KORVEL_SOAP_DC("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), \
    Nenhum, PDF, XML, Todos)

// How a toll voucher was bought.
#define FISCAL_TipoCompraValePedagio(Name) \
SOAP_ENUM(Name, "TipoCompraValePedagio", KORVEL_SOAP_DC("Dominio.Enumeradores"), \
    Nenhum, Cartao, Tag, Cupom)

// The toll voucher of an MDF-e: supplier, responsible party, receipt, port scheduling, axles, value.
#define FISCAL_ValePedagio(Cls, Elem) \
SOAP_CLASS(Cls, "ValePedagio", KORVEL_SOAP_DC("Dominio.ObjetosDeValor.MDFe")) \
    SOAP_S(CNPJFornecedor, ON) \
    SOAP_S(CNPJResponsavel, ON) \
    SOAP_S(CodigoAgendamentoPorto, ON) \
    SOAP_S(NumeroComprovante, ON) \
    SOAP_I(QuantidadeEixos, O) \
    SOAP_E(TipoCompra, TipoCompraValePedagio, ON) \
    SOAP_DEC(ValorValePedagio, O) \
SOAP_END(Cls, Elem)
