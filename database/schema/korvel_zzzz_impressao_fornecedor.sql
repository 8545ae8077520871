-- What the supplier-register dot-matrix forms read besides the others: the product's fiscal
-- classification and its code, and the sales parameters that number the invoices and choose
-- the mark of a form.

ALTER TABLE KORVEL_FIS.CLASSIFICACAO_FISCAL ADD (CODIGO_CLASSIFICACAO VARCHAR2(10));

ALTER TABLE KORVEL_VEN.PRODUTO ADD (ID_CLASSIFICACAO_FISCAL NUMBER(10));

ALTER TABLE KORVEL_VEN.PARAMETROS ADD (
  ESPECIE                  VARCHAR2(10),
  SERIE                    VARCHAR2(3),
  IMPRIME_TIPO_NOTA        NUMBER(2)
);

-- The client's own address and registration, printed by the forms that name the client the
-- clerk chose for the print.
ALTER TABLE KORVEL_FIN.CLIENTE ADD (
  TIPO_PESSOA         VARCHAR2(1),
  ENDERECO            VARCHAR2(100),
  NUMERO              VARCHAR2(10),
  BAIRRO              VARCHAR2(60),
  CIDADE              VARCHAR2(60),
  CEP                 VARCHAR2(9),    -- digits or with its hyphen
  FONE                VARCHAR2(20),
  FAX                 VARCHAR2(20),
  INSCRICAO_ESTADUAL  VARCHAR2(20)
);

ALTER TABLE KORVEL_MAT.NOTA_ENTRADA ADD (SEQUENCIAL_LANCAMENTO NUMBER(12));
