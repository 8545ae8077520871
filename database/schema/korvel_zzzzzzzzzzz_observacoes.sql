-- The free-text observations the manager's observations editor reads and writes for CT-e and MDF-e.
ALTER TABLE KORVEL_FIS.CTE ADD (OBSERVACOES_GERAIS VARCHAR2(2000));
ALTER TABLE KORVEL_FIS.MDFE ADD (INFORMACAO_COMPLEMENTAR VARCHAR2(2000));
