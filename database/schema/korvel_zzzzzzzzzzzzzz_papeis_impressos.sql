-- Whether a slaughter batch took all the cattle of its purchase order (1) or only part of it (0):
-- the purchase's NF-e text says so after the producer invoices.
ALTER TABLE KORVEL_PEC.LOTE_ABATE ADD (LOTE_INTEIRO NUMBER(1) DEFAULT 1);

-- What the paper invoices of the export plants print: the brand of the romaneio's vehicle, the
-- sales order abroad an order ships under (its ship, terms of trade, container and advance) and
-- the order's currency, and the carrier's ICMS withheld on the freight.
CREATE TABLE KORVEL_FRO.MARCA_VEICULO (
  ID_MARCA_VEICULO  NUMBER(10) NOT NULL,
  DESCRICAO         VARCHAR2(60),
  CONSTRAINT PK_MARCA_VEICULO PRIMARY KEY (ID_MARCA_VEICULO)
);
ALTER TABLE KORVEL_FRO.EQUIPAMENTO ADD (ID_MARCA_VEICULO NUMBER(10));

CREATE TABLE KORVEL_VEN.INCOTERMS (
  ID_INCOTERMS  NUMBER(10) NOT NULL,
  CODIGO        VARCHAR2(3),
  DESCRICAO     VARCHAR2(60),
  CONSTRAINT PK_INCOTERMS PRIMARY KEY (ID_INCOTERMS)
);
ALTER TABLE KORVEL_VEN.ORDEM_VENDA ADD (
  VALOR_ADIANTAMENTO  NUMBER(15,2),
  NOME_NAVIO          VARCHAR2(60),
  ID_INCOTERMS        NUMBER(10),
  NUMERO_CONTAINER    VARCHAR2(20)
);
ALTER TABLE KORVEL_VEN.PEDIDO ADD (
  ID_ORDEM_VENDA  NUMBER(12),
  CODIGO_INDICE   NUMBER(5)
);
ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (
  BASE_ICMS_RETENCAO_TRANSP      NUMBER(15,2),
  ALIQUOTA_ICMS_RETENCAO_TRANSP  NUMBER(7,4),
  VALOR_ICMS_RETENCAO_TRANSP     NUMBER(15,2)
);
