/* A library as the registration routines meet it: with or without the registration entry. */
int korvel_teste_versao(void) { return 1; }
#ifdef COM_REGISTRO
long DllRegisterServer(void) { return 0; }
#endif
