/* The four entry points of libkavro_r213.so, callable from C and C++ hosts.
 *
 * On 32-bit x86 they use the suite host's register convention: the first three integer
 * or pointer arguments in EAX, EDX, ECX; a double argument on the stack, removed by the
 * callee. On other targets the platform's C convention applies.
 *
 * No error leaves an export: an error raised inside one is written to standard error
 * ("kavro_r213: <export>: <message>") and the export returns normally. */
#ifndef KAVRO_HOST_EXPORTS_H
#define KAVRO_HOST_EXPORTS_H

#if defined(__i386__)
#define KAVRO_REGCALL __attribute__((regparm(3), stdcall))
#else
#define KAVRO_REGCALL
#endif

#if defined(KAVRO_BUILDING_R213)
#define KAVRO_R213_API __attribute__((visibility("default")))
#else
#define KAVRO_R213_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Stores the connection parameters of the text block dados ("SERVER NAME", "USER NAME",
 * "PASSWORD", "DEFAULT COMPANY" lines, Latin-1, CR/LF/CR LF) and opens the connection.
 * The first two arguments are ignored. */
KAVRO_R213_API void KAVRO_REGCALL DBSyncXE(int reservado1, int reservado2, const char* dados);

/* Makes codigo_empresa the session company. */
KAVRO_R213_API void KAVRO_REGCALL SetEmpresa(double codigo_empresa);

/* Opens the R213 report dialog; only the low byte of modal counts (nonzero = modal).
 * The first argument is ignored. */
KAVRO_R213_API void KAVRO_REGCALL Ex_F_RControlePreEmbarqueV2(int reservado, int modal);

/* Releases the module's objects; a second call does nothing. */
KAVRO_R213_API void KAVRO_REGCALL LibExit(void);

typedef void(KAVRO_REGCALL* kavro_DBSyncXE_fn)(int, int, const char*);
typedef void(KAVRO_REGCALL* kavro_SetEmpresa_fn)(double);
typedef void(KAVRO_REGCALL* kavro_Ex_F_RControlePreEmbarqueV2_fn)(int, int);
typedef void(KAVRO_REGCALL* kavro_LibExit_fn)(void);

#ifdef __cplusplus
}
#endif

#endif /* KAVRO_HOST_EXPORTS_H */
