#include <stdio.h>
#define N 5

typedef struct
{
    char num[10];
    char name[12];
    float score[3];
    float ave;
} STU;

/* 求每个学生三门课的平均分，返回平均分最高的学生记录的地址 */
STU *fun(STU a[], int n)
{
    int i, j, max;
    float sum;
    for (i = 0; i < n; i++)
    {
        sum = 0;
        for (j = 0; j < 3; j++)
/**********found**********/
            sum = sum + a[i].score[j];
/**********found**********/
        a[i].ave = sum / 3;
    }
    max = 0;
    for (i = 1; i < n; i++)
        if (a[i].ave > a[max].ave)
            max = i;
/**********found**********/
    return &a[max];
}

int main(void)
{
    STU s[N] = {{"GA001", "ZhangHua", {78, 85, 90}, 0},
                {"GA002", "LiMing", {92, 88, 79}, 0},
                {"GA003", "WangFang", {95, 91, 93}, 0},
                {"GA004", "ZhaoLei", {66, 72, 80}, 0},
                {"GA005", "SunLi", {88, 97, 84}, 0}};
    STU *p;
    int i;
    p = fun(s, N);
    for (i = 0; i < N; i++)
        printf("%-6s %-10s %6.2f\n", s[i].num, s[i].name, s[i].ave);
    printf("The best: %s %s %.2f\n", p->num, p->name, p->ave);
    return 0;
}
