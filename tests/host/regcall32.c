/* The exports' 32-bit register convention, tested for real: a 32-bit build of the export
 * declarations (host/exports.h) is called through the raw convention the suite's host
 * uses — integer arguments placed in EAX, EDX and ECX by hand, the double of SetEmpresa
 * pushed on the stack and removed by the callee — and the stack pointer is checked after
 * each call. The bodies here only record what they received.
 *
 * Built with -m32 and run under qemu-i386 (the kernel here runs no 32-bit binaries). */
#include "host/exports.h"

#include <stdio.h>
#include <string.h>

#if !defined(__i386__)
#error "build this test with -m32"
#endif

static int got1, got2;
static const char* gotText;
static double gotEmpresa;
static int libExitCalls;

void KAVRO_REGCALL DBSyncXE(int reservado1, int reservado2, const char* dados)
{
    got1 = reservado1;
    got2 = reservado2;
    gotText = dados;
}

void KAVRO_REGCALL SetEmpresa(double codigo_empresa) { gotEmpresa = codigo_empresa; }

void KAVRO_REGCALL Ex_F_RControlePreEmbarqueV2(int reservado, int modal)
{
    got1 = reservado;
    got2 = modal;
}

void KAVRO_REGCALL LibExit(void) { ++libExitCalls; }

static int failures;

#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "%s:%d: FAILED: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                               \
        }                                                             \
    } while (0)

/* The asm operands are globals (absolute addresses in this static, non-PIC build), so they
 * stay valid while ESP moves inside an asm block. */
static unsigned espBefore, espAfter;
static int argA, argB;
static const char* argText;
static double argEmpresa;

static void rawDBSyncXE(void)
{
    __asm__ volatile("movl %%esp, %0\n\t"
                     "movl %2, %%eax\n\t"
                     "movl %3, %%edx\n\t"
                     "movl %4, %%ecx\n\t"
                     "call DBSyncXE\n\t"
                     "movl %%esp, %1\n\t"
                     : "=m"(espBefore), "=m"(espAfter)
                     : "m"(argA), "m"(argB), "m"(argText)
                     : "eax", "ecx", "edx", "memory", "cc");
}

static void rawSetEmpresa(void)
{
    /* Registers hold garbage: the callee must read the stack only. */
    __asm__ volatile("movl %%esp, %0\n\t"
                     "movl $0x11111111, %%eax\n\t"
                     "movl $0x22222222, %%edx\n\t"
                     "movl $0x33333333, %%ecx\n\t"
                     "fldl %2\n\t"
                     "subl $8, %%esp\n\t"
                     "fstpl (%%esp)\n\t"
                     "call SetEmpresa\n\t"
                     "movl %%esp, %1\n\t"
                     : "=m"(espBefore), "=m"(espAfter)
                     : "m"(argEmpresa)
                     : "eax", "ecx", "edx", "memory", "cc");
}

static void rawEx_F(void)
{
    __asm__ volatile("movl %%esp, %0\n\t"
                     "movl %2, %%eax\n\t"
                     "movl %3, %%edx\n\t"
                     "movl $0x44444444, %%ecx\n\t"
                     "call Ex_F_RControlePreEmbarqueV2\n\t"
                     "movl %%esp, %1\n\t"
                     : "=m"(espBefore), "=m"(espAfter)
                     : "m"(argA), "m"(argB)
                     : "eax", "ecx", "edx", "memory", "cc");
}

/* Control: a C-convention function leaves its argument on the stack, so the ESP check
 * really tells the two conventions apart. */
__attribute__((noinline)) void cdeclTakesDouble(double d) { gotEmpresa = d; }

static void rawCdeclDouble(void)
{
    __asm__ volatile("movl %%esp, %0\n\t"
                     "fldl %2\n\t"
                     "subl $8, %%esp\n\t"
                     "fstpl (%%esp)\n\t"
                     "call cdeclTakesDouble\n\t"
                     "movl %%esp, %1\n\t"
                     "addl $8, %%esp\n\t"
                     : "=m"(espBefore), "=m"(espAfter)
                     : "m"(argEmpresa)
                     : "eax", "ecx", "edx", "memory", "cc");
}

static void rawLibExit(void)
{
    __asm__ volatile("movl %%esp, %0\n\t"
                     "call LibExit\n\t"
                     "movl %%esp, %1\n\t"
                     : "=m"(espBefore), "=m"(espAfter)
                     :
                     : "eax", "ecx", "edx", "memory", "cc");
}

int main(void)
{
    static const char block[] = "SERVER NAME=sqlite:/x.db\r\nDEFAULT COMPANY=12\r\n";

    argA = 0x1234;
    argB = -5;
    argText = block;
    rawDBSyncXE();
    CHECK(got1 == 0x1234);
    CHECK(got2 == -5);
    CHECK(gotText == block);
    CHECK(espAfter == espBefore);

    argEmpresa = 7.25;
    rawSetEmpresa();
    CHECK(gotEmpresa == 7.25);
    CHECK(espAfter == espBefore); /* the callee removed its 8 bytes */

    argEmpresa = 2.0;
    rawCdeclDouble();
    CHECK(gotEmpresa == 2.0);
    CHECK(espAfter == espBefore - 8);

    argA = 99;
    argB = 0x101;
    rawEx_F();
    CHECK(got1 == 99);
    CHECK(got2 == 0x101);
    CHECK(espAfter == espBefore);

    rawLibExit();
    rawLibExit();
    CHECK(libExitCalls == 2);
    CHECK(espAfter == espBefore);

    /* The host-side pointer types of exports.h produce the same calls. */
    kavro_SetEmpresa_fn setEmpresa = SetEmpresa;
    setEmpresa(-3.5);
    CHECK(gotEmpresa == -3.5);
    kavro_DBSyncXE_fn dbSync = DBSyncXE;
    dbSync(1, 2, "x");
    CHECK(got1 == 1 && got2 == 2 && strcmp(gotText, "x") == 0);

    if (failures == 0)
        printf("register convention: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
