-- The e-document manager of the demo: the outgoing NF-e of the return invoice 2001, authorized
-- three days ago, which the list's eDoc button opens. The connection to the company's manager is
-- the installation's to set (KORVEL_NFE.PARAMETROS), so the demo holds none.
UPDATE KORVEL_NFE.NOTA_FISCAL
   SET TIPO_DOCUMENTO = 1, CODIGO_EMPRESA = 1, NUMERO_DOCUMENTO = 2001, SERIE = '1', ESPECIE = 'NFe', ORIGEM = 'DV',
       ID_ENTIDADE_DEST = 20, NOME_DEST = 'Supermercados Planalto Ltda', DATA_EMISSAO = TRUNC(SYSDATE) - 3,
       VALOR_TOTAL = 4312.8, NUMERO_PROTOCOLO = '152260000004417', DATA_AUTORIZACAO = TRUNC(SYSDATE) - 3 + 0.45
 WHERE ID_NOTA_FISCAL = 1;
UPDATE KORVEL_NFE.NOTA_FISCAL
   SET CHAVE_ACESSO = (SELECT N.CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = 10)
 WHERE ID_NOTA_FISCAL = 1;
