#include <stdio.h>

void NONO(void);

void fun(int n, double *s)
{
    int i, t;
    *s = 0;
    t = 0;
    for (i = 1; i <= n; i++)
    {
        t = t + i;
        *s = *s + 1.0 / t;
    }
}

int main(void)
{
    double s;
    s = 0;
    fun(10, &s);
    printf("n=10  s=%f\n", s);
    NONO();
    return 0;
}

void NONO(void)
{
    /* 本函数对给定的几个n调用fun，把结果写入OUT.DAT */
    FILE *wf;
    int n[4] = {5, 20, 50, 100};
    int k;
    double s;
    wf = fopen("OUT.DAT", "w");
    if (wf == NULL)
    {
        printf("Cannot open OUT.DAT\n");
        return;
    }
    for (k = 0; k < 4; k++)
    {
        s = 0;
        fun(n[k], &s);
        fprintf(wf, "n=%d:s=%.3f;\n", n[k], s);
    }
    fclose(wf);
}
